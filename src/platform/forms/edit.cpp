#include "edit.h"

#include <limits>

#include <QLineEdit>

#include "font.h"
#include "qt_text.h"

namespace tf {
namespace {
// Four border pixels above and four below the text, each one system border high.
constexpr int kBorderUnits = 8;
constexpr int kBorderHeight = 1;
}  // namespace

TEdit::TEdit(TComponent* owner)
    : TControl(owner, new QLineEdit), edit_(static_cast<QLineEdit*>(widget())) {
    edit_->setMaxLength(std::numeric_limits<int>::max());
    edit_->setFrame(true);
    setTabStop(true);
    setBounds(0, 0, 121, heightFromFont());
}

std::string TEdit::text() const {
    return ansiText(edit_->text());
}

void TEdit::setText(const std::string& text) {
    edit_->setText(qtText(text));
}

void TEdit::setMaxLength(int length) {
    maxLength_ = std::max(0, length);
    edit_->setMaxLength(maxLength_ == 0 ? std::numeric_limits<int>::max() : maxLength_);
}

bool TEdit::readOnly() const {
    return edit_->isReadOnly();
}
void TEdit::setReadOnly(bool on) {
    edit_->setReadOnly(on);
}

void TEdit::setAutoSize(bool on) {
    autoSize_ = on;
    reapplyBounds();
}

int TEdit::heightFromFont() const {
    return cellHeight(edit_->font()) + kBorderUnits * kBorderHeight;
}

void TEdit::nameChanged() {
    // A text box has no caption; its component name is what a screen reader announces.
    edit_->setAccessibleName(QString::fromStdString(name()));
}

bool TEdit::setStoredProperty(std::string_view name, const StoredValue& value) {
    if (name == "Text") {
        if (auto s = std::get_if<std::string>(&value)) {
            setText(*s);
            return true;
        }
        return false;
    }
    if (name == "MaxLength") {
        if (auto n = std::get_if<std::int64_t>(&value);
            n && *n >= 0 && *n <= std::numeric_limits<int>::max()) {
            setMaxLength(static_cast<int>(*n));
            return true;
        }
        return false;
    }
    if (name == "ReadOnly" || name == "AutoSize") {
        auto b = std::get_if<bool>(&value);
        if (!b)
            return false;
        if (name == "ReadOnly")
            setReadOnly(*b);
        else
            setAutoSize(*b);
        return true;
    }
    return TControl::setStoredProperty(name, value);
}

}  // namespace tf
