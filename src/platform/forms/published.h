#pragma once
// What a window class publishes so that its definition can be read: its component fields and
// its event handlers, each found by name.

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/system/component.h"

namespace tf {

class TForm;

// An event: the handler receives the component that raised it.
using TNotifyEvent = std::function<void(TComponent* Sender)>;

using ComponentFactory = std::unique_ptr<TComponent> (*)(TComponent* owner);

template <class C>
std::unique_ptr<TComponent> makeComponent(TComponent* owner) {
    return std::make_unique<C>(owner);
}

struct PublishedField {
    const char* name;
    const char* className;
    ComponentFactory create;
    // Stores a component into the field (null clears it); false when its class does not fit.
    bool (*store)(TForm& form, TComponent* component);
    TComponent* (*load)(const TForm& form);
};

struct PublishedMethod {
    const char* name;
    void (*invoke)(TForm& form, TComponent* sender);
};

namespace published_detail {
template <class M>
struct MemberOf;
template <class Form, class C>
struct MemberOf<C * Form::*> {
    using FormType = Form;
    using ComponentType = C;
};
template <class Form>
struct MemberOf<void (Form::*)(TComponent*)> {
    using FormType = Form;
};
}  // namespace published_detail

// publishedField<&TForm1::Edit1>("Edit1", "TEdit")
template <auto Member>
constexpr PublishedField publishedField(const char* name, const char* className) {
    using Traits = published_detail::MemberOf<decltype(Member)>;
    using Form = typename Traits::FormType;
    using C = typename Traits::ComponentType;
    static_assert(std::is_base_of_v<TForm, Form> && std::is_base_of_v<TComponent, C>);
    return PublishedField{
        name,
        className,
        &makeComponent<C>,
        [](TForm& form, TComponent* component) {
            C* typed = dynamic_cast<C*>(component);
            if (component && !typed)
                return false;
            static_cast<Form&>(form).*Member = typed;
            return true;
        },
        [](const TForm& form) -> TComponent* { return static_cast<const Form&>(form).*Member; },
    };
}

// publishedMethod<&TForm1::Button1Click>("Button1Click")
template <auto Method>
constexpr PublishedMethod publishedMethod(const char* name) {
    using Form = typename published_detail::MemberOf<decltype(Method)>::FormType;
    return PublishedMethod{
        name, [](TForm& form, TComponent* sender) { (static_cast<Form&>(form).*Method)(sender); }};
}

}  // namespace tf
