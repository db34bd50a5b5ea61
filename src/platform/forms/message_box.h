#pragma once
// The program's message boxes: failures and questions. Their texts come from the database and
// from the user's data, so they are shown exactly as given, never read as markup.

#include <QMessageBox>
#include <QString>

namespace tf {

enum class BoxPlace { Owner, ScreenCentre };

// Shows a modal box owned by `owner` and returns the button the user chose. Every other window
// of the program takes no input while it is up. The first accepting button is the default, a
// rejecting one answers Esc and the close box.
QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           const QString& iconName,
                                           BoxPlace place = BoxPlace::Owner);

// The same for a question asked in the middle of an operation (the delete confirmation): it
// waits in an operation scope (operation_scope.h), so that nothing else runs meanwhile, and a
// close or the program's end answers it with the rejecting button.
QMessageBox::StandardButton askMidOperation(QWidget* owner, QMessageBox::Icon icon,
                                            const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            const QString& iconName,
                                            BoxPlace place = BoxPlace::Owner);

}  // namespace tf
