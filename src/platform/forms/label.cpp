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
    nameFocusControl();
}

// Qt's buddy is what makes the label-for and labelled-by relations; the name is set as well
// because a control that names itself would not take the label's caption on its own.
void TLabel::setFocusControl(TControl* control) {
    if (control == this)
        control = nullptr;
    focusControl_ = control;
    label_->setBuddy(control ? control->widget() : nullptr);
    nameFocusControl();
}

void TLabel::nameFocusControl() {
    if (focusControl_ && focusControl_->widget())
        focusControl_->widget()->setAccessibleName(label_->text());
}

bool TLabel::setReference(std::string_view name, TComponent* target) {
    if (name != "FocusControl")
        return TControl::setReference(name, target);
    auto* control = dynamic_cast<TControl*>(target);
    if (target && (!control || !control->isFocusable()))
        return false;
    setFocusControl(control);
    return true;
}

void TLabel::notification(TComponent* removed) {
    TControl::notification(removed);
    if (removed && removed == focusControl_)
        setFocusControl(nullptr);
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
