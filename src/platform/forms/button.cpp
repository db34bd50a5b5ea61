#include "button.h"

#include "button_widget.h"
#include "guard.h"
#include "qt_text.h"

namespace tf {

TButton::TButton(TComponent* owner)
    : TControl(owner, new ButtonWidget), button_(static_cast<ButtonWidget*>(widget())) {
    setTabStop(true);
    setBounds(0, 0, 75, 25);
    QObject::connect(button_, &QPushButton::clicked, button_,
                     [this] { guarded([this] { click(); }); });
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

bool TButton::setStoredProperty(std::string_view name, const StoredValue& value) {
    if (name == "Caption") {
        if (auto s = std::get_if<std::string>(&value)) {
            setCaption(*s);
            return true;
        }
        return false;
    }
    return TControl::setStoredProperty(name, value);
}

}  // namespace tf
