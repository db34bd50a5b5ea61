#pragma once
// TControl: a component shown on a window. It owns one widget, placed on the window's client
// area at its stored bounds; the bounds never follow the window's size.

#include <string>
#include <string_view>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/system/component.h"
#include "published.h"

namespace tf {

class TForm;

class TControl : public TComponent {
public:
    // Takes ownership of `widget`.
    TControl(TComponent* owner, QWidget* widget);
    ~TControl() override;

    QWidget* widget() const { return widget_; }
    TForm* parentForm() const { return form_; }
    // Puts the control on the window's client area; it takes the window's font and colour.
    void setParentForm(TForm* form);

    int left() const { return bounds_.left(); }
    int top() const { return bounds_.top(); }
    int width() const { return bounds_.width(); }
    int height() const { return bounds_.height(); }
    const QRect& bounds() const { return bounds_; }
    void setBounds(int left, int top, int width, int height);
    // Multiplies the left, top, right and bottom edges by numerator / denominator.
    void scaleEdges(int numerator, int denominator);

    bool visible() const { return visible_; }
    void setVisible(bool on);

    // Controls that can hold the focus take part in the window's tab order.
    virtual bool isFocusable() const { return false; }
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool on);
    // The place in the window's tab order, 0 first; -1 when the control takes none.
    int tabOrder() const;
    void setTabOrder(int position);

    // Binds an event by name; false when the control has no such event.
    virtual bool setEvent(std::string_view name, TNotifyEvent handler);

    // The window's font changed; every control shows the window's font.
    virtual void parentFontChanged() {}

    void setName(std::string name) override;

protected:
    const ComponentProperties& storedProperties() const override;
    // The height the control takes when `requested` is asked for.
    virtual int adjustedHeight(int requested) const { return requested; }
    // Applies the bounds again, for a control whose height rule changed.
    void reapplyBounds() { setBounds(left(), top(), width(), height()); }
    // Called once the control got a name: widgets expose it to assistive technology.
    virtual void nameChanged() {}

private:
    friend class TForm;
    void detachFromForm() { form_ = nullptr; }

    QPointer<QWidget> widget_;
    TForm* form_ = nullptr;
    QRect bounds_{0, 0, 0, 0};
    bool visible_ = true;
    bool tabStop_ = false;
    int pendingTabOrder_ = -1;  // a tab order set before the control was on a window
};

}  // namespace tf
