#include "button.h"

#include "button_widget.h"
#include "guard.h"
#include "platform/system/stored_properties.h"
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

const ComponentProperties& TButton::storedProperties() const {
    static constexpr ComponentProperty kOwn[] = {
        stored("Caption", [](TButton& b, const std::string& caption) { b.setCaption(caption); }),
    };
    static const ComponentProperties kTable{kOwn, &TControl::storedProperties()};
    return kTable;
}

}  // namespace tf
