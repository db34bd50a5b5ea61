#pragma once
// TEdit: a single-line text box. Its height follows its font while AutoSize is on, and its
// text has no length limit unless one is set.

#include <string>

#include "control.h"

class QLineEdit;

namespace tf {

class TEdit : public TControl {
public:
    static constexpr const char* kClassName = "TEdit";

    explicit TEdit(TComponent* owner);

    // The text in the ANSI code page.
    std::string text() const;
    void setText(const std::string& text);
    // 0: no limit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);
    bool readOnly() const;
    void setReadOnly(bool on);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

    // The height that AutoSize gives: the font's cell height and the border above and below.
    int heightFromFont() const;

    bool isFocusable() const override { return true; }
    void parentFontChanged() override { reapplyBounds(); }

protected:
    const ComponentProperties& storedProperties() const override;
    int adjustedHeight(int requested) const override {
        return autoSize_ ? heightFromFont() : requested;
    }
    void nameChanged() override;

private:
    QLineEdit* edit_;
    int maxLength_ = 0;
    bool autoSize_ = true;
};

}  // namespace tf
