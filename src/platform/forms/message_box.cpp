#include "message_box.h"

namespace tf {

QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           const QString& iconName) {
    QMessageBox box(icon, caption, text, buttons, owner);
    // Qt would guess rich text from a tag in the message and hide it.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowIconText(iconName);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace tf
