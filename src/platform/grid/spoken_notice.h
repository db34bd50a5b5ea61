#pragma once
// A sentence for assistive technology about what just happened ("row 4 added"), heard
// whatever holds the focus. It is told as a notification that shows: screen readers speak a
// notification as it appears, while they pass over a changed name or description of an object
// that does not hold the focus. The widget has no size and draws nothing; it stands among the
// window's children, where readers look for a notification's text.

#include <QString>
#include <QWidget>

namespace tf {

class SpokenNotice final : public QWidget {
public:
    explicit SpokenNotice(QWidget* window);

    // Tells `words` now, the same words as last time too.
    void say(const QString& words);
};

}  // namespace tf
