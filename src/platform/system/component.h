#pragma once
// TComponent: a named object owned by another, destroyed with its owner, loaded from the
// window definition. It knows no widgets, so the data components derive from it too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tf {

class TComponent;

// One stored property value of the window definition, as the reader found it.
struct StoredIdent {
    std::string name;  // an enumeration, colour or character-set name: clBtnFace, ctStatic
};
struct StoredSet {
    std::vector<std::string> members;  // [fsBold, fsItalic]; empty for []
};
struct StoredCollection {
    std::size_t items = 0;  // Parameters = <>: only empty collections occur
};
struct StoredStrings {
    std::vector<std::string> lines;  // SQL.Strings: lines in the ANSI code page
};
using StoredValue = std::variant<std::int64_t, double, bool, std::string, StoredIdent, StoredSet,
                                 StoredCollection, StoredStrings>;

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
    T* adopt(std::unique_ptr<T> c)
    {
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

    // Applies one stored property; returns false when this class has no such property.
    virtual bool setStoredProperty(std::string_view name, const StoredValue& value);
    // Applies a reference to another component, resolved after the whole definition.
    virtual bool setReference(std::string_view name, TComponent* target);
    // The completion step, run once the whole definition has been read and references resolved.
    virtual void loaded();

protected:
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
