#include "form_window.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "form.h"
#include "guard.h"

namespace tf {
namespace {
// Assistive technology sees the window as a window (a frame), not as a plain client area.
QAccessibleInterface* accessibleFormWindow(const QString& className, QObject* object) {
    if (className == QLatin1String(FormWindow::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}
}  // namespace

FormWindow::FormWindow(TForm& form)
    : form_(form), scroll_(new QScrollArea(this)), client_(new QWidget) {
    static const bool factoryInstalled = (QAccessible::installFactory(&accessibleFormWindow), true);
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The client area grows with the window but never below what the controls need, so the
    // controls keep their place and scroll bars appear only when the window is too small.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(client_);
    client_->setAutoFillBackground(true);
    client_->setFocusPolicy(Qt::NoFocus);
}

void FormWindow::setClientExtent(QSize extent) {
    client_->setMinimumSize(extent);
}

bool FormWindow::event(QEvent* event) {
    bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            guarded([this] { form_.frameMayHaveChanged(); });
            break;
        default:
            break;
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        guarded([this] { form_.windowShownOrActivated(); });
    return handled;
}

}  // namespace tf
