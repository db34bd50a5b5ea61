/*
 * Speaks a sentence through an invisible child widget that a custom accessibility factory presents
 * as a notification; each say() sets the text as its name and then raises a show event.
 */
#include "spoken_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tf {
namespace {

QAccessibleInterface* accessibleNotice(const QString&, QObject* object) {
    // The class has no Q_OBJECT, so the class name passed in cannot identify it; the cast does.
    // Null leaves other objects to other factories.
    if (auto* notice = dynamic_cast<SpokenNotice*>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}

}  // namespace

SpokenNotice::SpokenNotice(QWidget* window) : QWidget(window) {
    static const bool installed = (QAccessible::installFactory(&accessibleNotice), true);
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

void SpokenNotice::say(const QString& words) {
    // The name goes in before the show event, so that a reader reacting to it finds the new words.
    setAccessibleName(words);
    // Showing tells it the first time; after that it is shown again in words only.
    const bool shown = isVisible();
    show();
    if (shown && QAccessible::isActive()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

}  // namespace tf
