#pragma once
// TForm: a top-level window built from its stored definition. It owns the components the
// definition creates, places its controls on a scrollable client area, keeps its outer size
// (frame included) as stored, and decides the first focus and the tab order.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QMargins>

#include "color.h"
#include "font.h"
#include "platform/system/component.h"
#include "published.h"

class QWidget;
class QScrollArea;

namespace tf {

class TControl;
class FormWindow;

class TForm : public TComponent {
public:
    // The empty, invisible window with the form defaults; reads nothing.
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Reads the definition resource named after className(), letter case ignored, and builds
    // the window from it. Throws on failure and leaves the partly built window as it is.
    void readDefinition();
    // The same from the resource `resourceName`, or from a definition text; `source` names the
    // text in messages.
    void readDefinitionResource(std::string_view resourceName);
    void readDefinitionText(std::string_view text, std::string_view source = "definition");

    virtual const char* className() const = 0;

    // Before the window closes: every component stores what the person changed and did not
    // store yet, in creation order. A failure is thrown; the window must then stay open.
    void closeQuery();

    QWidget* window() const;
    // The widget that holds the controls; it scrolls when the window is smaller than they need.
    QWidget* clientArea() const;
    QScrollArea* scrollArea() const;

    // Outer bounds in screen pixels, frame and title bar included.
    void setBounds(int left, int top, int width, int height);
    int left() const;
    int top() const;
    int width() const;
    int height() const;

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    const TColor& color() const { return color_; }
    void setColor(TColor color);
    const TFont& font() const { return font_; }
    void setFont(TFont font);

    // The design resolution and the height of "0" in the design font, as stored.
    int pixelsPerInch() const { return pixelsPerInch_; }
    std::optional<int> textHeight() const { return textHeight_; }
    // The height of "0" in the window's font as the screen draws it.
    int measuredTextHeight() const;

    // Published fields and methods, found by name while the definition is read.
    virtual std::span<const PublishedField> publishedFields() const { return {}; }
    virtual std::span<const PublishedMethod> publishedMethods() const { return {}; }
    const PublishedField* findPublishedField(std::string_view name) const;
    const PublishedMethod* findPublishedMethod(std::string_view name) const;

    // Controls on the window, in the order they were put there, and the tab order.
    const std::vector<TControl*>& controls() const { return controls_; }
    const std::vector<TControl*>& tabList() const { return tabList_; }
    // The first control in tab order that can take the focus now and is a tab stop.
    TControl* firstTabStop() const;

    // Scaling at creation: the font to the screen's resolution, then the controls to the
    // font's text height. The window's outer size stays.
    void scaleAtCreation();

    void loaded() override;

protected:
    const ComponentProperties& storedProperties() const override;
    void notification(TComponent* removed) override;

private:
    friend class TControl;
    friend class FormWindow;
    void insertControl(TControl* control);
    void removeControl(TControl* control);
    int tabPosition(const TControl* control) const;
    void moveInTabOrder(TControl* control, int position);
    void controlBoundsChanged();
    void rebuildFocusChain();
    void applyPalette();
    // Called by the window on show, move, resize and state changes.
    void frameMayHaveChanged();
    void fitToFrame();
    void windowShownOrActivated();

    std::unique_ptr<FormWindow> window_;
    // The frame the client size was last computed for; the frame arrives after mapping.
    QMargins appliedMargins_;
    bool frameFitted_ = false;
    bool frameCheckPending_ = false;
    std::string caption_;
    TColor color_ = TColor::system(QPalette::Button);
    TFont font_;
    int fontHeightBeforeReading_ = 0;
    int pixelsPerInch_ = 96;
    std::optional<int> textHeight_;
    std::vector<TControl*> controls_;
    std::vector<TControl*> tabList_;
};

}  // namespace tf
