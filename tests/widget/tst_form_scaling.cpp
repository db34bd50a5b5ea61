// Scaling a window at creation: the rounding rule, the font to the screen's resolution, and the
// controls to the text height of the real font, with the window's outer size kept.

#include <climits>
#include <memory>

#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include "platform/forms/control.h"
#include "platform/forms/edit.h"
#include "platform/forms/resources.h"
#include "platform/forms/scaling.h"
#include "tst_form_support.h"
#include "ui/unit1.h"

using namespace tf;
using namespace tf::test;

namespace {

// Builds the main form from edited copies of its stored definition and compares the resulting
// geometry with independently computed figures. One helper fetches the definition text and another
// swaps its font line, so that a test can choose the text height the controls must follow. A test
// then reads that text into a fresh form, measures the font it got and scales the design
// rectangles by the measured height over 13. The rounding function is also tested alone, since
// font sizes and edges depend on it.
std::string mainDefinition() {
    TForm1 loadsTheResources(nullptr);
    QFile file(*findResource(QStringLiteral("TFORM1")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The main window's definition with the window's own font height line replaced (or removed
// when `line` is empty); the query stays closed.
std::string definitionWithFontHeight(const std::string& line) {
    // Needs a definition that holds both texts searched for below: a failed find yields npos, and
    // replace then throws std::out_of_range.
    std::string text = mainDefinition();
    // The leading line break and exactly four spaces tie the match to one nesting level; a deeper
    // indented Font.Height line does not match.
    const std::string own = "\n    Font.Height = -11\n";
    auto at = text.find(own);
    text.replace(at, own.size(), line.empty() ? std::string("\n") : "\n    " + line + "\n");
    const std::string active = "Active = true";
    text.replace(text.find(active), active.size(), "Active = false");
    return text;
}

struct Design {
    const char* name;
    QRect rect;
};
const Design kDesign[] = {
    {"Label1", {160, 48, 12, 13}},   {"Label2", {304, 48, 9, 13}},
    {"Edit1", {104, 88, 121, 21}},   {"Edit2", {264, 88, 121, 21}},
    {"Button1", {152, 248, 75, 25}}, {"DBGrid1", {48, 120, 409, 120}},
    {"Button2", {280, 248, 75, 25}},
};

// Round-half-up of v * num / den for the non-negative values of a layout.
int scale(int v, int num, int den) {
    // Adding half the divisor before the truncating division rounds halves up: v = 5, num = 1, den
    // = 2 gives (10 + 2) / 4 = 3. A negative v would round wrongly, as truncation goes toward
    // zero.
    return (2 * v * num + den) / (2 * den);
}

}  // namespace

class FormScalingTest : public QObject {
    Q_OBJECT

private slots:
    void mulDivRounds_data();
    void mulDivRounds();
    void controlsFollowTheTextHeight();
    void fontFollowsTheScreenResolution_data();
    void fontFollowsTheScreenResolution();
};

void FormScalingTest::mulDivRounds_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 10 << 3 << 2 << 15;
    QTest::newRow("half rounds up") << 5 << 1 << 2 << 3;
    // Halves go away from zero, so -2.5 becomes -3 and mirrors the row above.
    QTest::newRow("half below zero rounds down") << -5 << 1 << 2 << -3;
    QTest::newRow("negative numerator") << 5 << -1 << 2 << -3;
    QTest::newRow("negative denominator") << 5 << 1 << -2 << -3;
    QTest::newRow("below half") << 1 << 1 << 3 << 0;
    QTest::newRow("above half") << 3 << 1 << 4 << 1;
    // -11 * 144 / 96 is -16.5, which becomes -17.
    QTest::newRow("font to 144 dpi") << -11 << 144 << 96 << -17;
    // The product is 10^10, beyond a 32-bit int, although the quotient fits.
    QTest::newRow("no overflow in between") << 100000 << 100000 << 100000 << 100000;
    // -1 is the answer for a zero divisor and for a quotient that does not fit, so a caller cannot
    // tell it from a genuine -1.
    QTest::newRow("zero denominator") << 7 << 1 << 0 << -1;
    QTest::newRow("result too large") << INT_MAX << 2 << 1 << -1;
}

void FormScalingTest::mulDivRounds() {
    QFETCH(int, number);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, expected);
    QCOMPARE(mulDiv(number, numerator, denominator), expected);
}

void FormScalingTest::controlsFollowTheTextHeight() {
    FailureRecorder failures;
    TForm1 form(nullptr);
    form.readDefinitionText(definitionWithFontHeight("Font.Height = -22"), "test");
    QVERIFY(failures.messages.empty());
    int h = form.measuredTextHeight();
    // At 13 the scaling would change nothing and the comparisons below would prove nothing.
    QVERIFY2(h != 13, "the test needs a font whose \"0\" is not 13 pixels high");
    QCOMPARE(form.textHeight(), std::optional<int>(13));
    QSize extent(0, 0);
    for (const Design& d : kDesign) {
        QWidget* w = childNamed(form, d.name);
        int left = scale(d.rect.left(), h, 13);
        int top = scale(d.rect.top(), h, 13);
        // Edges are scaled and the width is their difference. With h = 20, Label1 runs from 246 to
        // 265 and is 19 wide, while its width of 12 scaled alone would give 18.
        int width = scale(d.rect.left() + d.rect.width(), h, 13) - left;
        int height = scale(d.rect.top() + d.rect.height(), h, 13) - top;
        if (qobject_cast<QLineEdit*>(w))
            height = h + 8;  // text boxes keep their font's height
        QCOMPARE(w->geometry(), QRect(left, top, width, height));
        extent = extent.expandedTo(QSize(left + width, top + height));
    }
    // Scroll bars come at the scaled edges.
    QCOMPARE(form.clientArea()->minimumSize(), extent);
    // 457 is the right edge of DBGrid1 (48 + 409) and 273 the bottom of the buttons (248 + 25).
    QCOMPARE(extent, QSize(scale(457, h, 13), scale(273, h, 13)));
    // The window keeps its outer size.
    QVERIFY(showAndActivate(form));
    QCOMPARE(form.window()->frameGeometry(), QRect(227, 130, 544, 375));
}

void FormScalingTest::fontFollowsTheScreenResolution_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("fontLine");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("96 dpi: as stored") << 96 << "Font.Height = -11" << 11;
    QTest::newRow("144 dpi") << 144 << "Font.Height = -11" << 17;
    QTest::newRow("120 dpi") << 120 << "Font.Height = -11" << 14;
    // Without a stored font the size stays 16 at 144 dpi; the next row shows that a stored -16 is
    // not enlarged to 24 either.
    QTest::newRow("144 dpi, no font stored") << 144 << "" << 16;
    QTest::newRow("144 dpi, the default stored") << 144 << "Font.Height = -16" << 16;
}

void FormScalingTest::fontFollowsTheScreenResolution() {
    QFETCH(int, dpi);
    QFETCH(QString, fontLine);
    QFETCH(int, pixelSize);
    std::string definition = definitionWithFontHeight(fontLine.toStdString());
    // Must precede the form, which has to find this resolution when it reads its definition, and
    // by declaration order it also outlives the form.
    ScopedScreenDpi screen(dpi);
    FailureRecorder failures;
    TForm1 form(nullptr);
    form.readDefinitionText(definition, "test");
    QCOMPARE(form.window()->font().pixelSize(), pixelSize);
    // The controls follow the text height of the font that resulted.
    int h = form.measuredTextHeight();
    QCOMPARE(childNamed(form, "Button1")->geometry().topLeft(),
             QPoint(scale(152, h, 13), scale(248, h, 13)));
    QVERIFY(showAndActivate(form));
    QCOMPARE(form.window()->frameGeometry().size(), QSize(544, 375));
}

QTEST_MAIN(FormScalingTest)
#include "tst_form_scaling.moc"
