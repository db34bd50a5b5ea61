#include "label.h"

#include <QFontMetrics>
#include <QLabel>

#include "platform/system/stored_properties.h"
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

const ComponentProperties& TLabel::storedProperties() const {
    static constexpr ComponentProperty kOwn[] = {
        stored("Caption", [](TLabel& l, const std::string& caption) { l.setCaption(caption); }),
        stored("AutoSize", [](TLabel& l, bool on) { l.setAutoSize(on); }),
    };
    static const ComponentProperties kTable{kOwn, &TControl::storedProperties()};
    return kTable;
}

}  // namespace tf
