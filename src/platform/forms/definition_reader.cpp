/*
 * Carries a parsed definition tree over into a live window. The window takes its own settings
 * first, then the child objects are created one by one, each named, stored in its field, placed on
 * the window and given its settings. References are only collected on the way and resolved after
 * the last child exists; scaling and the loaded() calls follow. A failure at any step throws and
 * ends the reading.
 */
#include "definition_reader.h"

#include <memory>
#include <vector>

#include "class_registry.h"
#include "control.h"
#include "form.h"
#include "platform/system/ascii.h"
#include "platform/system/exception.h"

namespace tf {
namespace {

// A reference waiting for its target. The component pointer holds until resolveReferences, because
// a component destroyed by a failed read also ends the whole reading by its exception.
struct PendingReference {
    TComponent* component;
    std::string property;
    std::string target;
};

class DefinitionReader {
public:
    explicit DefinitionReader(TForm& form) : form_(form) {}

    void read(const DefinitionObject& root) {
        form_.beginLoading();
        // The name is set before the children are read, since readChild compares their names with
        // it.
        form_.setName(root.name);
        readProperties(form_, root);
        // The window heads the list of components to complete.
        std::vector<TComponent*> completion{&form_};
        for (const DefinitionObject& child : root.children)
            completion.push_back(readChild(child));
        resolveReferences();
        // Scaling needs the window's stored font and measures and the controls it moves, so it
        // waits until here; loaded() then finds the scaled layout and the references in place.
        form_.scaleAtCreation();
        for (TComponent* c : completion)
            c->loaded();
    }

private:
    // The class is looked up among the classes of the window's fields, then among the
    // registered classes.
    ComponentFactory factoryFor(const std::string& className) const {
        // A class known only from a field of the window can be created without being registered,
        // as the field brings its own factory.
        for (const PublishedField& f : form_.publishedFields())
            if (equalsIgnoringAsciiCase(f.className, className))
                return f.create;
        if (ComponentFactory factory = findRegisteredClass(className))
            return factory;
        throw Exception("Class " + className + " not found");
    }

    TComponent* readChild(const DefinitionObject& object) {
        // The window's name is barred too: resolveReferences tries it first, so a child sharing it
        // could not be reached by a reference.
        if (form_.findComponent(object.name) || equalsIgnoringAsciiCase(object.name, form_.name()))
            throw Exception("Error reading " + object.name +
                            ": a component of that name exists already");
        ComponentFactory create = factoryFor(object.className);
        // The window takes the component over at once, so a later failure is undone through
        // destroyComponent.
        TComponent* component = form_.adopt(create(&form_));
        try {
            component->beginLoading();
            component->setName(object.name);
            // The field is looked up by the component's name, so setName has to come first.
            storeInField(*component);
            if (auto* control = dynamic_cast<TControl*>(component))
                control->setParentForm(&form_);
            readProperties(*component, object);
            if (!object.children.empty())
                fail(*component, object.children.front().name,
                     "only the window holds other components");
        } catch (...) {
            form_.destroyComponent(component);
            throw;
        }
        return component;
    }

    void storeInField(TComponent& component) {
        const PublishedField* field = form_.findPublishedField(component.name());
        // A component without a matching field is allowed; only a field that refuses the component
        // is an error.
        if (field && !field->store(form_, &component))
            throw Exception("Field " + std::string(field->name) + " of " + form_.className() +
                            " cannot hold a component of this class");
    }

    void readProperties(TComponent& component, const DefinitionObject& object) {
        for (const DefinitionProperty& p : object.properties) {
            if (auto value = std::get_if<StoredValue>(&p.value)) {
                if (!component.setStoredProperty(p.name, *value))
                    fail(component, p.name, "invalid property or property value");
            } else if (auto ref = std::get_if<ComponentReference>(&p.value)) {
                // Resolved once the whole tree is read: it may name a later component.
                references_.push_back({&component, p.name, ref->name});
            } else {
                bindEvent(component, p.name, std::get<HandlerName>(p.value).name);
            }
        }
    }

    void bindEvent(TComponent& component, const std::string& event, const std::string& methodName) {
        const PublishedMethod* method = form_.findPublishedMethod(methodName);
        if (!method)
            fail(component, event, "method " + methodName + " not found");
        // Only controls take events. The handler keeps a plain pointer to the window, so it must
        // not be called after the window is gone.
        auto* control = dynamic_cast<TControl*>(&component);
        TForm* form = &form_;
        auto invoke = method->invoke;
        TNotifyEvent handler = [form, invoke](TComponent* sender) { invoke(*form, sender); };
        if (!control || !control->setEvent(event, std::move(handler)))
            fail(component, event, "invalid property or property value");
    }

    void resolveReferences() {
        for (const PendingReference& r : references_) {
            TComponent* target = equalsIgnoringAsciiCase(r.target, form_.name())
                                     ? &form_
                                     : form_.findComponent(r.target);
            if (!target)
                fail(*r.component, r.property, "component " + r.target + " not found");
            if (!r.component->setReference(r.property, target))
                fail(*r.component, r.property, "invalid property or property value");
        }
    }

    [[noreturn]] void fail(const TComponent& component, const std::string& property,
                           const std::string& what) const {
        // Gives, for example, "Error reading Edit1.MaxLength: invalid property or property value".
        throw Exception("Error reading " + component.name() + "." + property + ": " + what);
    }

    TForm& form_;
    std::vector<PendingReference> references_;
};

}  // namespace

void readDefinitionInto(TForm& form, const DefinitionObject& root) {
    DefinitionReader(form).read(root);
}

}  // namespace tf
