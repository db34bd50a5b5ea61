#pragma once
// TLabel: a line of text on the window, painted opaque in the window's colour. It takes no
// focus. A label may name another control (its focus control): assistive technology then
// announces that control by the label's caption and knows it as labelled by this label.

#include <string>

#include "control.h"

class QLabel;

namespace tf {

class TLabel : public TControl {
public:
    static constexpr const char* kClassName = "TLabel";

    explicit TLabel(TComponent* owner);

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    // On: the label takes the size of its text.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

    TControl* focusControl() const { return focusControl_; }
    void setFocusControl(TControl* control);

    void parentFontChanged() override;
    bool setReference(std::string_view name, TComponent* target) override;

protected:
    const ComponentProperties& storedProperties() const override;
    void notification(TComponent* removed) override;

private:
    void fitToText();
    void nameFocusControl();

    QLabel* label_;
    std::string caption_;
    bool autoSize_ = true;
    TControl* focusControl_ = nullptr;
};

}  // namespace tf
