/*
 * A push button that handles Enter and the arrow keys itself and leaves other keys, Space among
 * them, to QPushButton. Its constructor also sees to it that the accessibility factory is
 * installed before any button can be queried.
 */
#include "button_widget.h"

#include <QKeyEvent>

#include "button_accessible.h"

namespace tf {

ButtonWidget::ButtonWidget() {
    installButtonAccessibility();
    // Never pressed by an Enter that another control received.
    setAutoDefault(false);
    setDefault(false);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            click();
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            event->accept();
            // Moves on as Tab does; Left and Up below go back as Shift+Tab does.
            focusNextPrevChild(true);
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
            event->accept();
            focusNextPrevChild(false);
            return;
        default:
            QPushButton::keyPressEvent(event);
    }
}

}  // namespace tf
