/*
 * Keeps a window's settings, controls and tab order and applies them to its Qt window. Reading a
 * definition parses the text and hands the tree to the definition reader, which comes back here
 * for fields, methods, stored properties and finally scaling. Sizes are kept as outer sizes, frame
 * included, and the frame is allowed for once the window manager has added it. A change of font
 * goes on to the controls, and a change in the controls' bounds updates the extent the window is
 * told.
 */
#include "form.h"

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QScrollArea>
#include <QWindow>

#include "bounds_property.h"
#include "control.h"
#include "definition_parser.h"
#include "definition_reader.h"
#include "form_window.h"
#include "guard.h"
#include "operation_scope.h"
#include "platform/system/ascii.h"
#include "platform/system/exception.h"
#include "qt_text.h"
#include "resources.h"
#include "scaling.h"

namespace tf {
namespace {
QMargins frameMarginsOf(const QWidget& window) {
    // There is no handle until Qt has made the native window, so the margins are zero before that.
    QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QSize frameSize(const QMargins& m) {
    return {m.left() + m.right(), m.top() + m.bottom()};
}
}  // namespace

TForm::TForm(TComponent* owner) : TComponent(owner), window_(std::make_unique<FormWindow>(*this)) {
    // With the screen's own resolution as the start value, a definition without PixelsPerInch gets
    // no resolution scaling.
    pixelsPerInch_ = screenLogicalDpi();
    // The default font is 8 points at the screen's resolution.
    font_.height = -mulDiv(8, pixelsPerInch_, 72);
    setFont(font_);
    applyPalette();
    setBounds(0, 0, 320, 240);
}

TForm::~TForm() {
    // The components go first: their widgets live on this window.
    destroyComponents();
    // Controls still listed here were not destroyed with the components, so they are told to let
    // go of this window before it disappears.
    for (TControl* c : controls_)
        c->detachFromForm();
}

void TForm::closeQuery() {
    // The count is asked for again on each pass, so the loop stays in range if a call changes the
    // list.
    for (std::size_t i = 0; i < componentCount(); ++i)
        component(i)->storeBeforeClose();
}

QWidget* TForm::window() const {
    return window_.get();
}
QWidget* TForm::clientArea() const {
    return window_->client();
}
QScrollArea* TForm::scrollArea() const {
    return window_->scrollArea();
}

void TForm::readDefinition() {
    readDefinitionResource(className());
}

void TForm::readDefinitionResource(std::string_view resourceName) {
    auto path = findResource(QString::fromStdString(std::string(resourceName)));
    if (!path)
        throw Exception("Resource " + std::string(resourceName) + " not found");
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Resource " + std::string(resourceName) + " not found");
    QByteArray bytes = file.readAll();
    // The view points into bytes, which outlives the call; the parsed tree holds strings of its
    // own.
    readDefinitionText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       resourceName);
}

void TForm::readDefinitionText(std::string_view text, std::string_view source) {
    DefinitionObject root = parseDefinition(text, source);
    // Must be noted before the reader applies Font.Height: scaleAtCreation compares with it to
    // tell whether the definition changed the height.
    fontHeightBeforeReading_ = font_.height;
    readDefinitionInto(*this, root);
}

int TForm::left() const {
    return window_->pos().x();
}
int TForm::top() const {
    return window_->pos().y();
}
int TForm::width() const {
    // Adds back the margins that setBounds took off, not the current ones, so the stored outer
    // width is returned even before the frame is fitted.
    return window_->width() + frameSize(appliedMargins_).width();
}
int TForm::height() const {
    return window_->height() + frameSize(appliedMargins_).height();
}

void TForm::setBounds(int left, int top, int width, int height) {
    // A window's position is its frame's; its size is the client's, so the frame comes off.
    appliedMargins_ = frameMarginsOf(*window_);
    QSize client = QSize(width, height) - frameSize(appliedMargins_);
    window_->move(left, top);
    window_->resize(client.expandedTo(QSize(0, 0)));
}

void TForm::frameMayHaveChanged() {
    // Decided once the events of one change have all arrived: a window manager that maximises
    // a window changes its frame and its size in separate events.
    if (frameFitted_ || frameCheckPending_)
        return;
    // Further events before the posted check find this set and post nothing more. It is cleared
    // before fitToFrame runs, so a check that came too early can be followed by another.
    frameCheckPending_ = true;
    postLater(window_.get(), [this] {
        frameCheckPending_ = false;
        fitToFrame();
    });
}

void TForm::fitToFrame() {
    // The window manager adds its frame only after the window is mapped: the client takes what
    // the frame leaves of the stored outer size, once. Later changes of size are the user's.
    // A maximised or minimised window waits until it is normal again.
    if (frameFitted_ ||
        window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    QMargins margins = frameMarginsOf(*window_);
    if (margins.isNull())
        return;  // no frame yet, or none at all
    // Set before the resize, so that frameMayHaveChanged returns at once if the resize leads back
    // to it.
    frameFitted_ = true;
    if (margins == appliedMargins_)
        return;
    // The outer size is rebuilt with the old margins before the new ones replace them; in the
    // other order the window would grow by the frame.
    QSize outer = window_->size() + frameSize(appliedMargins_);
    appliedMargins_ = margins;
    window_->resize((outer - frameSize(margins)).expandedTo(QSize(0, 0)));
}

void TForm::windowShownOrActivated() {
    // A window that already has a focus widget keeps it, so coming back to the window does not
    // move the user to the first control.
    if (window_->focusWidget())
        return;
    if (TControl* first = firstTabStop())
        first->widget()->setFocus(Qt::ActiveWindowFocusReason);
}

TControl* TForm::firstTabStop() const {
    for (TControl* c : tabList_)
        if (c->tabStop() && c->widget()->isEnabled() && c->visible())
            return c;
    return nullptr;
}

void TForm::setCaption(std::string caption) {
    caption_ = std::move(caption);
    window_->setWindowTitle(qtText(caption_));
}

void TForm::setColor(TColor color) {
    color_ = color;
    applyPalette();
}

void TForm::setFont(TFont font) {
    font_ = std::move(font);
    // The Qt window needs the new font before parentFontChanged runs, because controls such as
    // TEdit measure their height again there.
    window_->setFont(font_.toQFont());
    applyPalette();
    for (TControl* c : controls_)
        c->parentFontChanged();
}

void TForm::applyPalette() {
    // System colours come from the application's palette, not from this window's own.
    QPalette base = QApplication::palette();
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, color_.resolve(base));
    QColor text = font_.color.resolve(base);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    window_->setPalette(palette);
}

int TForm::measuredTextHeight() const {
    return cellHeight(window_->font());
}

void TForm::scaleAtCreation() {
    int screenDpi = screenLogicalDpi();
    // An unchanged height is still the default, already made for this screen, and scaling it would
    // count the resolution twice. A stored -11 at 96 becomes -22 on a screen of 192.
    if (screenDpi != pixelsPerInch_ && font_.height != fontHeightBeforeReading_) {
        TFont scaled = font_;
        scaled.height = mulDiv(font_.height, screenDpi, pixelsPerInch_);
        setFont(scaled);
    }
    if (!textHeight_)
        return;
    // Measured after the font was replaced, since the ratio for the edges must come from the font
    // now in use. Equal heights mean the layout fits as stored.
    int measured = measuredTextHeight();
    if (measured == *textHeight_)
        return;
    for (TControl* c : controls_)
        c->scaleEdges(measured, *textHeight_);
}

const PublishedField* TForm::findPublishedField(std::string_view name) const {
    for (const PublishedField& f : publishedFields())
        if (equalsIgnoringAsciiCase(f.name, name))
            return &f;
    return nullptr;
}

const PublishedMethod* TForm::findPublishedMethod(std::string_view name) const {
    for (const PublishedMethod& m : publishedMethods())
        if (equalsIgnoringAsciiCase(m.name, name))
            return &m;
    return nullptr;
}

void TForm::notification(TComponent* removed) {
    // A destroyed component leaves no dangling field behind.
    for (const PublishedField& f : publishedFields())
        if (f.load(*this) == removed)
            f.store(*this, nullptr);
}

void TForm::insertControl(TControl* control) {
    controls_.push_back(control);
    // Controls that cannot take focus stay out of the tab list, so tab positions count focusable
    // controls only.
    if (control->isFocusable()) {
        tabList_.push_back(control);
        rebuildFocusChain();
    }
    controlBoundsChanged();
}

void TForm::removeControl(TControl* control) {
    std::erase(controls_, control);
    std::erase(tabList_, control);
    controlBoundsChanged();
}

int TForm::tabPosition(const TControl* control) const {
    auto it = std::find(tabList_.begin(), tabList_.end(), control);
    return it == tabList_.end() ? -1 : static_cast<int>(it - tabList_.begin());
}

void TForm::moveInTabOrder(TControl* control, int position) {
    auto it = std::find(tabList_.begin(), tabList_.end(), control);
    if (it == tabList_.end())
        return;
    tabList_.erase(it);
    // The limit is the list's size after the removal. In A, B, C, moving A to 2 gives B, C, A; a
    // position of 9 does the same, and -1 puts the control in front.
    auto at =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(position, 0)), tabList_.size());
    tabList_.insert(tabList_.begin() + static_cast<std::ptrdiff_t>(at), control);
    rebuildFocusChain();
}

void TForm::rebuildFocusChain() {
    // Qt links widgets in pairs, so A, B, C takes the calls A to B and then B to C, in that order.
    for (std::size_t i = 1; i < tabList_.size(); ++i)
        QWidget::setTabOrder(tabList_[i - 1]->widget(), tabList_[i]->widget());
}

void TForm::controlBoundsChanged() {
    // The extent reaches from the client's origin to the farthest right and bottom edges of
    // visible controls: one at 10, 10 sized 121 by 21 gives 131 by 31. With no visible control it
    // is 0 by 0.
    QSize extent(0, 0);
    for (const TControl* c : controls_)
        if (c->visible())
            extent = extent.expandedTo(QSize(c->left() + c->width(), c->top() + c->height()));
    window_->setClientExtent(extent);
}

namespace {
// The design resolution and text height: positive, and no wider than a stored coordinate.
std::optional<int> storedMeasure(std::int64_t n) {
    // Zero is refused because scaleAtCreation divides by the resolution. The upper bound also
    // makes the cast to int fit.
    if (n <= 0 || n > kMaxStoredCoordinate)
        return std::nullopt;
    return static_cast<int>(n);
}
}  // namespace

const ComponentProperties& TForm::storedProperties() const {
    static constexpr ComponentProperty kOwn[] = {
        storedFont<TForm, &TForm::font, &TForm::setFont>("Font"),
        stored("Caption", [](TForm& f, const std::string& caption) { f.setCaption(caption); }),
        stored("Color",
               [](TForm& f, const StoredValue& v) {
                   auto c = TColor::fromStored(v);
                   if (!c)
                       return false;
                   f.setColor(*c);
                   return true;
               }),
        stored("PixelsPerInch",
               [](TForm& f, std::int64_t n) {
                   // This and TextHeight are only stored here and take effect in scaleAtCreation,
                   // so their place among the settings does not matter.
                   auto ppi = storedMeasure(n);
                   if (ppi)
                       f.pixelsPerInch_ = *ppi;
                   return ppi.has_value();
               }),
        stored("TextHeight",
               [](TForm& f, std::int64_t n) {
                   auto height = storedMeasure(n);
                   if (height)
                       f.textHeight_ = height;
                   return height.has_value();
               }),
        // It decides when creation events run; this window has none.
        stored("OldCreateOrder", [](TForm&, bool) {}),
    };
    static const ComponentProperties kBounds{kStoredBounds<TForm>, &TComponent::storedProperties()};
    // The window's own names come first, then the bounds, then those of TComponent, linked as one
    // chain.
    static const ComponentProperties kTable{kOwn, &kBounds};
    return kTable;
}

void TForm::loaded() {
    TComponent::loaded();
    // The reader calls this after scaling, so the extent is taken from the scaled controls.
    controlBoundsChanged();
}

}  // namespace tf
