#pragma once
// TButton: a push button. Enter and Space press it only while it has the focus, Esc presses
// nothing, and the arrow keys move the focus along the window's tab order.

#include <string>

#include "control.h"

namespace tf {

class ButtonWidget;

class TButton : public TControl {
public:
    static constexpr const char* kClassName = "TButton";

    explicit TButton(TComponent* owner);

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);

    const TNotifyEvent& onClick() const { return onClick_; }
    void setOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    // Runs the click handler with this button as the sender.
    void click();

    bool isFocusable() const override { return true; }
    bool setEvent(std::string_view name, TNotifyEvent handler) override;

protected:
    const ComponentProperties& storedProperties() const override;

private:
    ButtonWidget* button_;
    std::string caption_;
    TNotifyEvent onClick_;
};

}  // namespace tf
