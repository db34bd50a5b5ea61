/*
 * Keeps a control's bounds, visibility and tab settings and passes them on to its widget and its
 * form. A control may be set up before it has a form: what needs the form is remembered and
 * applied by setParentForm(). While it is on a form, the form holds the tab order and is told of
 * each setBounds().
 */
#include "control.h"

#include "bounds_property.h"
#include "form.h"
#include "scaling.h"

namespace tf {

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {
    // A derived class grants focus later through setTabStop(); isFocusable() is virtual and would
    // not reach its override from this constructor.
    widget_->setFocusPolicy(Qt::NoFocus);
}

TControl::~TControl() {
    if (form_)
        form_->removeControl(this);
    // Null if Qt has already deleted the widget along with its parent, and deleting null does
    // nothing.
    delete widget_.data();
}

void TControl::setParentForm(TForm* form) {
    if (form_ == form)
        return;
    if (form_)
        form_->removeControl(this);
    form_ = form;
    if (!form_) {
        widget_->setParent(nullptr);
        return;
    }
    widget_->setParent(form_->clientArea());
    form_->insertControl(this);
    // Must follow insertControl(), because setTabOrder() now goes to the form's own list.
    if (pendingTabOrder_ >= 0) {
        setTabOrder(pendingTabOrder_);
        pendingTabOrder_ = -1;
    }
    parentFontChanged();
    // Runs the height through adjustedHeight() again, as the font has just been announced.
    reapplyBounds();
    // setParent() hides a widget, so visibility comes last, when place and font are settled.
    widget_->setVisible(visible_);
}

void TControl::setBounds(int left, int top, int width, int height) {
    bounds_ = QRect(left, top, std::max(0, width), std::max(0, adjustedHeight(height)));
    widget_->setGeometry(bounds_);
    if (form_)
        form_->controlBoundsChanged();
}

void TControl::scaleEdges(int numerator, int denominator) {
    // Scales edges rather than sizes, so that two controls sharing an edge still share it after
    // rounding. At 3/2, left 10 and width 20 give edges 15 and 45, hence width 30.
    int l = mulDiv(left(), numerator, denominator);
    int t = mulDiv(top(), numerator, denominator);
    int r = mulDiv(left() + width(), numerator, denominator);
    int b = mulDiv(top() + height(), numerator, denominator);
    setBounds(l, t, r - l, b - t);
}

void TControl::setTabStop(bool on) {
    tabStop_ = on;
    // Without a tab stop a click can still give the control the focus.
    if (isFocusable())
        widget_->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

int TControl::tabOrder() const {
    if (!isFocusable())
        return -1;
    return form_ ? form_->tabPosition(this) : pendingTabOrder_;
}

void TControl::setTabOrder(int position) {
    if (!isFocusable())
        return;
    if (form_)
        form_->moveInTabOrder(this, position);
    else
        pendingTabOrder_ = position;
}

bool TControl::setEvent(std::string_view, TNotifyEvent) {
    return false;
}

void TControl::setName(std::string name) {
    TComponent::setName(std::move(name));
    // Reads the name back from the component, since the parameter has been moved from.
    widget_->setObjectName(QString::fromStdString(this->name()));
    nameChanged();
}

const ComponentProperties& TControl::storedProperties() const {
    // The tab order and tab stop belong to controls that can take the focus.
    static constexpr ComponentProperty kOwn[] = {
        stored("TabOrder",
               [](TControl& c, std::int64_t n) {
                   // The range is checked before the cast to int below narrows the number.
                   if (!c.isFocusable() || n < 0 || n > kMaxStoredCoordinate)
                       return false;
                   c.setTabOrder(static_cast<int>(n));
                   return true;
               }),
        stored("TabStop",
               [](TControl& c, bool on) {
                   if (!c.isFocusable())
                       return false;
                   c.setTabStop(on);
                   return true;
               }),
        stored("Visible", [](TControl& c, bool on) { c.setVisible(on); }),
        stored("Enabled", [](TControl& c, bool on) { c.widget_->setEnabled(on); }),
    };
    static const ComponentProperties kBounds{kStoredBounds<TControl>,
                                             &TComponent::storedProperties()};
    static const ComponentProperties kTable{kOwn, &kBounds};
    return kTable;
}

void TControl::setVisible(bool on) {
    visible_ = on;
    // A widget without a parent would show as a window of its own.
    if (form_)
        widget_->setVisible(on);
}

}  // namespace tf
