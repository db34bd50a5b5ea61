#pragma once
// The program's message boxes: failures and questions. Their texts come from the database and
// from the user's data, so they are shown exactly as given, never read as markup.

#include <QMessageBox>
#include <QString>

namespace tf {

// Shows a modal box owned by `owner` and returns the button the user chose. Every other window
// of the program takes no input while it is up.
QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           const QString& iconName);

}  // namespace tf
