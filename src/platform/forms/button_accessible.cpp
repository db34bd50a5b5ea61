/*
 * Gives assistive technology a live view of each ButtonWidget. A factory handed to Qt answers with
 * a ButtonAccessible for such a widget, and that object reads the caption and the pressed state
 * from the widget each time it is asked. Listing actions and carrying one out both depend on
 * waitTurning().
 */
#include "button_accessible.h"

#include <QAccessibleWidget>

#include "button_widget.h"
#include "platform/system/one_operation.h"

namespace tf {
namespace {

class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(ButtonWidget* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        // An accessible name set on the widget wins; the caption only fills in when there is none.
        if (t != QAccessible::Name || !own.isEmpty())
            return own;
        QString caption = button()->text();
        caption.remove(QLatin1Char('&'));  // the shortcut's mark is not said
        return caption;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override {
        if (waitTurning())
            return {};
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        // Checked again here, since a client may act on a list of actions it fetched before the
        // wait began.
        if (waitTurning())
            return;
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    ButtonWidget* button() const { return static_cast<ButtonWidget*>(widget()); }
};

QAccessibleInterface* accessibleButton(const QString&, QObject* object) {
    // For an object of another class the null result lets Qt go on to its other factories.
    if (auto* button = dynamic_cast<ButtonWidget*>(object))
        return new ButtonAccessible(button);
    return nullptr;
}

}  // namespace

void installButtonAccessibility() {
    // The static is initialised once per process, so the later buttons that call this add no
    // second factory.
    static const bool installed = (QAccessible::installFactory(&accessibleButton), true);
    Q_UNUSED(installed);
}

}  // namespace tf
