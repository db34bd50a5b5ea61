/*
 * Wraps a QLineEdit as a text box whose settings can come from a window definition. Text and the
 * read-only state live in the Qt widget, while the length limit and AutoSize are kept here and
 * passed on. A height worked out from the font replaces the requested one while AutoSize is on.
 */
#include "edit.h"

#include <limits>

#include <QLineEdit>

#include "font.h"
#include "platform/system/stored_properties.h"
#include "qt_text.h"

namespace tf {
namespace {
// Four border pixels above and four below the text, each one system border high.
constexpr int kBorderUnits = 8;
constexpr int kBorderHeight = 1;
}  // namespace

TEdit::TEdit(TComponent* owner)
    : TControl(owner, new QLineEdit), edit_(static_cast<QLineEdit*>(widget())) {
    // QLineEdit stops at 32767 characters by default; this lifts that limit.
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
    // A negative length counts as 0. The 0 is kept for maxLength(), while Qt gets the largest int
    // in its place.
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
    // A cell 13 pixels high gives 13 + 8 * 1 = 21.
    return cellHeight(edit_->font()) + kBorderUnits * kBorderHeight;
}

void TEdit::nameChanged() {
    // A text box has no caption; its component name is what a screen reader announces.
    edit_->setAccessibleName(QString::fromStdString(name()));
}

const ComponentProperties& TEdit::storedProperties() const {
    static constexpr ComponentProperty kOwn[] = {
        stored("Text", [](TEdit& e, const std::string& text) { e.setText(text); }),
        stored("MaxLength",
               [](TEdit& e, std::int64_t n) {
                   // Checked as 64 bits, before the cast could cut the number down.
                   if (n < 0 || n > std::numeric_limits<int>::max())
                       return false;
                   e.setMaxLength(static_cast<int>(n));
                   return true;
               }),
        stored("ReadOnly", [](TEdit& e, bool on) { e.setReadOnly(on); }),
        stored("AutoSize", [](TEdit& e, bool on) { e.setAutoSize(on); }),
    };
    static const ComponentProperties kTable{kOwn, &TControl::storedProperties()};
    return kTable;
}

}  // namespace tf
