#include "label.h"

#include <QFontMetrics>
#include <QLabel>

#include "qt_text.h"

namespace tf {

TLabel::TLabel(TComponent* owner)
    : TControl(owner, new QLabel), label_(static_cast<QLabel*>(widget())) {
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setWordWrap(false);
    label_->setMargin(0);
    label_->setIndent(0);
    // Opaque: the label paints its rectangle in the window's colour, which it inherits.
    label_->setAutoFillBackground(true);
}

void TLabel::setCaption(std::string caption) {
    caption_ = std::move(caption);
    label_->setText(qtText(caption_));
    fitToText();
}

void TLabel::setAutoSize(bool on) {
    autoSize_ = on;
    fitToText();
}

void TLabel::parentFontChanged() {
    fitToText();
}

void TLabel::fitToText() {
    if (!autoSize_)
        return;
    QSize size = QFontMetrics(label_->font()).size(Qt::TextSingleLine, label_->text());
    setBounds(left(), top(), size.width(), size.height());
}

bool TLabel::setStoredProperty(std::string_view name, const StoredValue& value) {
    if (name == "Caption") {
        if (auto s = std::get_if<std::string>(&value)) {
            setCaption(*s);
            return true;
        }
        return false;
    }
    if (name == "AutoSize") {
        if (auto b = std::get_if<bool>(&value)) {
            setAutoSize(*b);
            return true;
        }
        return false;
    }
    return TControl::setStoredProperty(name, value);
}

}  // namespace tf
