/*
 * Keeps components in a tree of ownership: an owner destroys its components itself and finds them
 * by name. Both ways of destroying one call announceRemoval first, so that the owner and the
 * siblings can drop their pointers while the object still exists. Stored properties are applied
 * through the table that the virtual storedProperties returns.
 */
#include "component.h"

#include <algorithm>

#include "ascii.h"
#include "stored_properties.h"

namespace tf {

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

// The derived parts are already gone here, so for the owner itself announceRemoval reaches
// TComponent's empty notification; the remaining siblings still get their own.
TComponent::~TComponent() { destroyComponents(); }

void TComponent::destroyComponents()
{
    // Last created first, so nothing outlives what it was made after.
    while (!components_.empty()) {
        announceRemoval(components_.back().get());
        components_.pop_back();
    }
}

void TComponent::announceRemoval(TComponent* removed)
{
    notification(removed);
    for (const auto& c : components_)
        if (c.get() != removed)
            c->notification(removed);
}

TComponent* TComponent::findComponent(std::string_view name) const
{
    for (const auto& c : components_)
        if (equalsIgnoringAsciiCase(c->name(), name))
            return c.get();
    return nullptr;
}

void TComponent::destroyComponent(TComponent* c)
{
    auto it = std::find_if(components_.begin(), components_.end(),
                           [c](const auto& p) { return p.get() == c; });
    // A pointer this component does not own directly is ignored.
    if (it != components_.end()) {
        announceRemoval(c);
        components_.erase(it);
    }
}

bool TComponent::setStoredProperty(std::string_view name, const StoredValue& value) {
    return storedProperties().apply(*this, name, value);
}

const ComponentProperties& TComponent::storedProperties() const {
    static const ComponentProperties kNone{};
    return kNone;
}

bool TComponent::setReference(std::string_view, TComponent*) { return false; }
void TComponent::loaded() { loading_ = false; }
void TComponent::notification(TComponent*) {}

}  // namespace tf
