/*
 * Builds one modal box for both entry points and turns its result into a standard button. The
 * entry points differ only in the scope they pass: a null one runs the box's own loop, a real one
 * filters events while the box waits.
 */
#include "message_box.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "operation_scope.h"

namespace tf {

namespace {

QMessageBox::StandardButton showBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    const QString& iconName, BoxPlace place,
                                    OperationScope* scope) {
    QMessageBox box(icon, caption, text, buttons, owner);
    // Qt would guess rich text from a tag in the message and hide it.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowIconText(iconName);
    for (QAbstractButton* b : box.buttons()) {
        const QMessageBox::ButtonRole role = box.buttonRole(b);
        // Both getters return null until set, so the first button of each role wins: with Ok and
        // Cancel, Ok becomes the default and Cancel the escape button.
        if (role == QMessageBox::AcceptRole && !box.defaultButton())
            box.setDefaultButton(qobject_cast<QPushButton*>(b));
        if (role == QMessageBox::RejectRole && !box.escapeButton())
            box.setEscapeButton(b);
    }
    if (place == BoxPlace::ScreenCentre) {
        // The box is not shown yet, so it needs its final size before centring. A 400x200 box on a
        // 1920x1080 screen at the origin moves to 959-199, 539-99, that is 760, 440.
        box.adjustSize();
        if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
            box.move(screen->geometry().center() - box.rect().center());
    }
    // Ending the scope rejects the box with 0, which names no button, hence the lookup below.
    const int answer = scope ? scope->exec(box) : box.exec();
    // Rejected by the scope's end: the button that Esc would have chosen.
    if (scope && scope->ended() && box.escapeButton())
        return box.standardButton(box.escapeButton());
    return static_cast<QMessageBox::StandardButton>(answer);
}

}  // namespace

QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           const QString& iconName, BoxPlace place) {
    // With no scope here, postLater work still runs behind the box unless an outer scope is open.
    return showBox(owner, icon, caption, text, buttons, iconName, place, nullptr);
}

QMessageBox::StandardButton askMidOperation(QWidget* owner, QMessageBox::Icon icon,
                                            const QString& caption, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            const QString& iconName, BoxPlace place) {
    // Must outlive the box: its destructor passes on held keys and work only once the answer is
    // known.
    OperationScope scope;
    return showBox(owner, icon, caption, text, buttons, iconName, place, &scope);
}

}  // namespace tf
