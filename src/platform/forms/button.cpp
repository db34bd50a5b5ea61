#include "button.h"

#include "button_widget.h"
#include "guard.h"
#include "platform/system/one_operation.h"
#include "platform/system/stored_properties.h"
#include "qt_text.h"

namespace tf {

TButton::TButton(TComponent* owner)
    : TControl(owner, new ButtonWidget), button_(static_cast<ButtonWidget*>(widget())) {
    setTabStop(true);
    setBounds(0, 0, 75, 25);
    // A click that reaches the button while an operation waits (no input does; a program
    // could) starts nothing: the operation that waits goes first.
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
        if (!waitTurning())
            guarded([this] { click(); });
    });
}

void TButton::setCaption(std::string caption) {
    caption_ = std::move(caption);
    button_->setText(qtText(caption_));
}

void TButton::click() {
    if (onClick_)
        onClick_(this);
}

bool TButton::setEvent(std::string_view name, TNotifyEvent handler) {
    if (name != "OnClick")
        return TControl::setEvent(name, std::move(handler));
    onClick_ = std::move(handler);
    return true;
}

const ComponentProperties& TButton::storedProperties() const {
    static constexpr ComponentProperty kOwn[] = {
        stored("Caption", [](TButton& b, const std::string& caption) { b.setCaption(caption); }),
    };
    static const ComponentProperties kTable{kOwn, &TControl::storedProperties()};
    return kTable;
}

}  // namespace tf
