#pragma once
// TLabel: a line of text on the window, painted opaque in the window's colour. It takes no
// focus.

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

    void parentFontChanged() override;

protected:
    const ComponentProperties& storedProperties() const override;

private:
    void fitToText();

    QLabel* label_;
    std::string caption_;
    bool autoSize_ = true;
};

}  // namespace tf
