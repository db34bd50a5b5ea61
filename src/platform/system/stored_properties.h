#pragma once
// How a class takes its stored properties: one small table per class, each entry naming a
// property, the value type it expects and how to apply it, and the table chained to the base
// class's table.
//
//   const ComponentProperties& TLabel::storedProperties() const {
//       static constexpr ComponentProperty kOwn[] = {
//           stored("Caption", [](TLabel& l, const std::string& s) { l.setCaption(s); }),
//       };
//       static const ComponentProperties kTable{kOwn, &TControl::storedProperties()};
//       return kTable;
//   }

#include <cassert>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "component.h"
#include "stored_value.h"

namespace tf {

// One entry of a class's table of stored properties: the name and how to apply the value.
template <class Target>
struct StoredProperty {
    std::string_view name;
    // A group ("Font") takes every name "Font.<member>" and is handed the member.
    bool group = false;
    bool (*apply)(Target& target, std::string_view member, const StoredValue& value) = nullptr;
};

template <class Target>
struct StoredProperties {
    std::span<const StoredProperty<Target>> own;
    const StoredProperties* base = nullptr;

    // Applies `value` through the first entry, this class's own before its base classes', that
    // takes `name`; names are compared exactly, letter case included. False when no entry takes
    // the name or the value does not fit it.
    bool apply(Target& target, std::string_view name, const StoredValue& value) const {
        for (const StoredProperties* table = this; table; table = table->base)
            for (const StoredProperty<Target>& p : table->own) {
                if (!p.group && name == p.name)
                    return p.apply(target, {}, value);
                if (p.group && name.size() > p.name.size() && name.starts_with(p.name) &&
                    name[p.name.size()] == '.')
                    return p.apply(target, name.substr(p.name.size() + 1), value);
            }
        return false;
    }
};

namespace stored_detail {
// The class and the value type a table entry's lambda takes: (Class&, const Value&).
template <class Call>
struct Setter;
template <class F, class R, class C, class V>
struct Setter<R (F::*)(C&, V) const> {
    using Class = C;
    using Value = std::remove_cvref_t<V>;
};
template <class Call>
struct GroupSetter;
template <class F, class C>
struct GroupSetter<bool (F::*)(C&, std::string_view, const StoredValue&) const> {
    using Class = C;
};

template <class V, class Alternatives>
inline constexpr bool kIsStored = false;
template <class V, class... A>
inline constexpr bool kIsStored<V, std::variant<A...>> = (std::is_same_v<V, A> || ...);

// A lambda that returns nothing accepts every value of its type; one that returns bool decides.
template <class F, class C, class V>
bool call(C& target, const V& value) {
    if constexpr (std::is_void_v<std::invoke_result_t<F, C&, const V&>>) {
        F{}(target, value);
        return true;
    } else {
        return F{}(target, value);
    }
}

template <class Target, class C>
C& narrow(Target& target) {
    if constexpr (!std::is_same_v<Target, C>)
        assert(dynamic_cast<C*>(&target) && "an entry reached through another class's table");
    return static_cast<C&>(target);
}
}  // namespace stored_detail

// A table entry from a lambda that captures nothing; its parameters name the class and the
// value type it expects: [](TLabel& label, const std::string& caption) { ... }. A value of any
// other type is refused without calling it; a lambda that takes a StoredValue sees every value.
template <class Target, class F>
constexpr StoredProperty<Target> storedProperty(std::string_view name, F) {
    using C = typename stored_detail::Setter<decltype(&F::operator())>::Class;
    using V = typename stored_detail::Setter<decltype(&F::operator())>::Value;
    static_assert(std::is_base_of_v<Target, C> && std::is_default_constructible_v<F>);
    static_assert(std::is_same_v<V, StoredValue> || stored_detail::kIsStored<V, StoredValue>);
    return {name, false, [](Target& target, std::string_view, const StoredValue& value) {
                C& typed = stored_detail::narrow<Target, C>(target);
                if constexpr (std::is_same_v<V, StoredValue>) {
                    return stored_detail::call<F>(typed, value);
                } else {
                    const V* v = std::get_if<V>(&value);
                    return v && stored_detail::call<F>(typed, *v);
                }
            }};
}

// A group entry from a lambda (Class&, std::string_view member, const StoredValue&) -> bool.
template <class Target, class F>
constexpr StoredProperty<Target> storedPropertyGroup(std::string_view name, F) {
    using C = typename stored_detail::GroupSetter<decltype(&F::operator())>::Class;
    static_assert(std::is_base_of_v<Target, C> && std::is_default_constructible_v<F>);
    return {name, true, [](Target& target, std::string_view member, const StoredValue& value) {
                return F{}(stored_detail::narrow<Target, C>(target), member, value);
            }};
}

using ComponentProperty = StoredProperty<TComponent>;

// The same for a component class's table.
template <class F>
constexpr ComponentProperty stored(std::string_view name, F apply) {
    return storedProperty<TComponent>(name, apply);
}
template <class F>
constexpr ComponentProperty storedGroup(std::string_view name, F apply) {
    return storedPropertyGroup<TComponent>(name, apply);
}

}  // namespace tf
