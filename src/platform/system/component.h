#pragma once
// TComponent: a named object owned by another, destroyed with its owner, loaded from the
// window definition. It knows no widgets, so the data components derive from it too.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stored_value.h"

namespace tf {

class TComponent;
// Each class's table of stored properties (stored_properties.h).
template <class Target>
struct StoredProperties;
using ComponentProperties = StoredProperties<TComponent>;

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& name() const { return name_; }
    virtual void setName(std::string name) { name_ = std::move(name); }
    TComponent* owner() const { return owner_; }

    // Owned components in order of creation; each is destroyed with this one, last first.
    std::size_t componentCount() const { return components_.size(); }
    TComponent* component(std::size_t i) const { return components_[i].get(); }
    TComponent* findComponent(std::string_view name) const;

    // Takes ownership of a component made with this one as owner; returns it.
    template <class T>
    T* adopt(std::unique_ptr<T> c) {
        T* raw = c.get();
        components_.push_back(std::move(c));
        return raw;
    }
    // Destroys an owned component at once (a component whose reading failed).
    void destroyComponent(TComponent* c);
    // Destroys every owned component, the last created first.
    void destroyComponents();

    // Loading from the definition: while true, settings are only stored.
    bool loading() const { return loading_; }
    void beginLoading() { loading_ = true; }

    // Applies one stored property through the class's table; false when neither this class nor
    // a base class has the property, or the value does not fit it.
    bool setStoredProperty(std::string_view name, const StoredValue& value);
    // Applies a reference to another component, resolved after the whole definition.
    virtual bool setReference(std::string_view name, TComponent* target);
    // The completion step, run once the whole definition has been read and references resolved.
    virtual void loaded();
    // Its window is about to close: a change the person made that is not stored yet is stored
    // now, as leaving it would store it. A failure is thrown, and the window stays.
    virtual void storeBeforeClose() {}

protected:
    // The class's stored properties: its own table, chained to its base class's table.
    virtual const ComponentProperties& storedProperties() const;

    // Told before a component owned by the same owner (or by this one) is destroyed, so that a
    // reference to it can be dropped in time.
    virtual void notification(TComponent* removed);

private:
    void announceRemoval(TComponent* removed);

    TComponent* owner_;
    std::string name_;
    std::vector<std::unique_ptr<TComponent>> components_;
    bool loading_ = false;
};

}  // namespace tf
