// Reading a window definition: class lookup, fields and events by name, references resolved
// after the whole tree, the order of completion, failures, and the UTF-8 rule for text values.

#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include "data/ado_query.h"
#include "platform/forms/button.h"
#include "platform/forms/class_registry.h"
#include "platform/forms/definition_parser.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/system/codepage.h"
#include "platform/system/stored_properties.h"
#include "tst_form_support.h"
#include "ui/unit1.h"

using namespace tf;
using namespace tf::test;

namespace {

// Feeds small window definitions to the reader and compares what comes out: the components the
// form holds, its fields, the clicks it recorded, the values parsed or the message of the
// exception. The reader finds component classes by name, so initTestCase registers the two extra
// ones for the whole run and cleanupTestCase takes them out again. The probe and the test form
// append to this shared log when they complete, so its order is the order of completion. init()
// empties it before each test function and each data row.
std::vector<std::string> g_log;

// A component of a registered class: it records when it is completed and what its reference
// pointed at by then, and whether the window's controls were scaled already.
class TProbe : public TComponent {
public:
    using TComponent::TComponent;
    // Only the exact name "Other" is taken; false tells the caller that the class has no such
    // reference. With "Other = @B" the target passed in is the component B itself.
    bool setReference(std::string_view name, TComponent* target) override {
        if (name != "Other")
            return false;
        other = target;
        return true;
    }
    // The target's name is read here and not in setReference, so an entry such as "W->Z" shows
    // that the reference was in place before completion. Without a reference the entry is the bare
    // name, such as "Z".
    void loaded() override {
        TComponent::loaded();
        g_log.push_back(name() + (other ? "->" + other->name() : std::string()));
    }
    // Not owned. It stays null when the definition gives no reference.
    TComponent* other = nullptr;

protected:
    // Puts one property of its own in front of the base class's table. The setter for Tag drops
    // its value, so "Tag = 1" is accepted and changes nothing. Both tables are static because a
    // reference to one is returned.
    const ComponentProperties& storedProperties() const override {
        static constexpr ComponentProperty kOwn[] = {stored("Tag", [](TProbe&, std::int64_t) {})};
        static const ComponentProperties kTable{kOwn, &TComponent::storedProperties()};
        return kTable;
    }
};

// The window that most definitions here describe. A component whose name matches a published field
// is stored in that field as well as in the component list; others, such as A, P or W, are reached
// through findComponent. Reading by class name must fail for it, since missingResource relies on
// there being no resource called TTestForm.
class TTestForm : public TForm {
public:
    using TForm::TForm;
    // The three fields are null until the reader fills them, and a field must go back to null when
    // its component is dropped by a failure.
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    // Each handler records its own letter and the sender's name, so "B:Button1" proves both which
    // method was bound and which button called it.
    void ClickA(TComponent* sender) { clicks.push_back("A:" + sender->name()); }
    void ClickB(TComponent* sender) { clicks.push_back("B:" + sender->name()); }
    std::vector<std::string> clicks;

    const char* className() const override { return "TTestForm"; }
    std::span<const PublishedField> publishedFields() const override {
        // Static, because the span returned refers to this array after the call. The class name in
        // each entry is a condition: a TLabel named Button1 is refused.
        static const PublishedField fields[] = {
            publishedField<&TTestForm::Label1>("Label1", TLabel::kClassName),
            publishedField<&TTestForm::Button1>("Button1", TButton::kClassName),
            publishedField<&TTestForm::Button2>("Button2", TButton::kClassName),
        };
        return fields;
    }
    std::span<const PublishedMethod> publishedMethods() const override {
        // Event names in a definition are matched against these without regard to letter case:
        // "clickb" finds ClickB.
        static const PublishedMethod methods[] = {
            publishedMethod<&TTestForm::ClickA>("ClickA"),
            publishedMethod<&TTestForm::ClickB>("ClickB"),
        };
        return methods;
    }
    // The form logs its own name, which comes from the definition ("F"), not from the class.
    void loaded() override {
        TForm::loaded();
        g_log.push_back(name());
    }
};

// Keeps the order of the component list, which the comparisons check along with the names.
std::vector<std::string> componentNames(const TComponent& owner) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < owner.componentCount(); ++i)
        names.push_back(owner.component(i)->name());
    return names;
}

// QCOMPARE reports the first differing item of two string lists. The conversion reads the bytes as
// UTF-8, so it suits names but not text in other code pages; textValues compares byte arrays
// instead.
QStringList qt(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& s : list)
        out << QString::fromStdString(s);
    return out;
}

}  // namespace

class ReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { g_log.clear(); }
    void missingResource();
    void resourceNamesIgnoreCase();
    void brokenDefinitions_data();
    void brokenDefinitions();
    void referencesResolveAfterTheWholeTree();
    void completionRunsInListOrderAfterScaling();
    void eventsBindByName();
    void propertiesApplyInStoredOrder();
    void propertyNames_data();
    void propertyNames();
    void valueKinds_data();
    void valueKinds();
    void textValues_data();
    void textValues();
};

// Must run before any definition that names these classes, since an unregistered name ends reading
// with "Class ... not found".
void ReaderTest::initTestCase() {
    registerClass("TProbe", &makeComponent<TProbe>);
    registerClass("TADOQuery", &makeComponent<TADOQuery>);
}

void ReaderTest::cleanupTestCase() {
    unregisterClass("TProbe");
    unregisterClass("TADOQuery");
}

// readDefinition() looks for a resource named after className(), which the message repeats. The
// failure comes before any component is created and leaves the window hidden.
void ReaderTest::missingResource() {
    TTestForm form(nullptr);
    try {
        form.readDefinition();
        QFAIL("reading did not fail");
    } catch (const Exception& e) {
        QCOMPARE(QString::fromStdString(e.message()),
                 QStringLiteral("Resource TTestForm not found"));
    }
    QCOMPARE(form.componentCount(), std::size_t(0));
    QVERIFY(!form.window()->isVisible());
}

// The name asked for differs from the class name TForm1 in the case of its first letter. The
// second comparison also fixes the order of the nine components.
void ReaderTest::resourceNamesIgnoreCase() {
    FailureRecorder failures;  // the query may not find its database here
    TForm1 form(nullptr);
    form.readDefinitionResource("tForm1");
    QCOMPARE(form.componentCount(), std::size_t(9));
    QCOMPARE(qt(componentNames(form)),
             QStringList({"Label1", "Label2", "Edit1", "Edit2", "Button1", "DBGrid1", "Button2",
                          "ADOQuery1", "DataSource1"}));
}

void ReaderTest::brokenDefinitions_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    const QString before = "F: TTestForm {\n Label1: TLabel { Caption = \"a\" }\n";
    // Button1 follows the unknown class and is never reached, so only Label1 remains.
    QTest::newRow("unknown class") << before + " X: TNoSuchClass { }\n Button1: TButton { }\n}"
                                   << "Class TNoSuchClass not found" << QStringList{"Label1"};
    QTest::newRow("unknown method")
        << before + " Button1: TButton { Caption = \"b\" OnClick -> NoSuchMethod }\n}"
        << "Error reading Button1.OnClick: method NoSuchMethod not found" << QStringList{"Label1"};
    QTest::newRow("event the class lacks")
        << before + " Button1: TButton { OnDblClick -> ClickA }\n}"
        << "Error reading Button1.OnDblClick: invalid property or property value"
        << QStringList{"Label1"};
    QTest::newRow("unknown property")
        << before + " Button1: TButton { Colour = clRed }\n}"
        << "Error reading Button1.Colour: invalid property or property value"
        << QStringList{"Label1"};
    QTest::newRow("value of the wrong kind")
        << before + " Button1: TButton { Left = \"x\" }\n}"
        << "Error reading Button1.Left: invalid property or property value"
        << QStringList{"Label1"};
    // P remains, unlike the components of the rows above: its reference is looked up only after
    // the whole tree exists, when P is no longer being read.
    QTest::newRow("reference to nothing")
        << before + " P: TProbe { Other = @Nobody }\n}"
        << "Error reading P.Other: component Nobody not found" << QStringList{"Label1", "P"};
    // The second Label1 is dropped, while the first keeps both its place in the list and the
    // form's field.
    QTest::newRow("same name twice")
        << before + " Label1: TLabel { }\n}"
        << "Error reading Label1: a component of that name exists already" << QStringList{"Label1"};
    QTest::newRow("field of another class")
        << before + " Button1: TLabel { }\n}"
        << "Field Button1 of TTestForm cannot hold a component of this class"
        << QStringList{"Label1"};
    QTest::newRow("missing value") << before + " Button1: TButton { Left = }\n}"
                                   << "Error in test at line 3: a value expected" << QStringList{};
    QTest::newRow("unterminated string")
        << before + " Button1: TButton { Caption = \"b }\n}"
        << "Error in test at line 3: unterminated string" << QStringList{};
    QTest::newRow("unclosed object")
        << before << "Error in test at line 3: '}' expected to close F" << QStringList{};
    QTest::newRow("empty") << "# nothing\n"
                           << "Error in test at line 2: the definition is empty" << QStringList{};
    // The window is the first level: sixteen levels are read, the seventeenth is refused
    // without descending further (5,000 levels used to exhaust the stack).
    auto nested = [&](int levels) { return before + QString(" a: TLabel {\n").repeated(levels); };
    // The window and 15 labels make 16 levels, closed by 16 braces, so the parser accepts the
    // text. The failure comes later, when the second label is to be placed inside the first; the
    // outer label is then still being read and goes too.
    QTest::newRow("nested as deep as allowed")
        << nested(15) + QString("}").repeated(16)
        << "Error reading a.a: only the window holds other components" << QStringList{"Label1"};
    QTest::newRow("nested too deeply")
        << nested(5000) << "Error in test at line 18: nested too deeply (16 levels at most)"
        << QStringList{};
}

void ReaderTest::brokenDefinitions() {
    QFETCH(QString, definition);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    TTestForm form(nullptr);
    try {
        form.readDefinitionText(definition.toStdString(), "test");
        QFAIL("reading did not fail");
    } catch (const Exception& e) {
        QCOMPARE(QString::fromStdString(e.message()), message);
    }
    // The component being read is gone, with no field left pointing at it; what was read
    // before it stays with the window, which is never shown.
    QCOMPARE(qt(componentNames(form)), remaining);
    // Holds for every row, including those in which a Button1 was begun and then dropped.
    QCOMPARE(form.Button1, nullptr);
    QCOMPARE(form.Label1 != nullptr, remaining.contains("Label1"));
    QVERIFY(!form.window()->isVisible());
    // The form logs itself on completion, so an empty log shows that completion did not even
    // start.
    QVERIFY(g_log.empty());  // nothing was completed
}

// Covers a reference forward (A to B), one to the window itself written in another letter case (@f
// for F), and one back (C to A).
void ReaderTest::referencesResolveAfterTheWholeTree() {
    TTestForm form(nullptr);
    form.readDefinitionText(R"(F: TTestForm {
        A: TProbe { Other = @B }
        B: TProbe { Other = @f }
        C: TProbe { Other = @A }
    })",
                            "test");
    // The cast gives null for a missing component as well as for one of another class, so the
    // check below must come before the pointers are used.
    auto* a = dynamic_cast<TProbe*>(form.findComponent("A"));
    auto* b = dynamic_cast<TProbe*>(form.findComponent("B"));
    auto* c = dynamic_cast<TProbe*>(form.findComponent("C"));
    QVERIFY(a && b && c);
    QCOMPARE(a->other, static_cast<TComponent*>(b));  // named before it existed
    QCOMPARE(b->other, static_cast<TComponent*>(&form));
    QCOMPARE(c->other, static_cast<TComponent*>(a));
}

// W stands before Button1 in the definition and completes before it, yet must log the scaled
// position. So the whole window is scaled before the first component completes, not each control
// in its turn.
void ReaderTest::completionRunsInListOrderAfterScaling() {
    // A probe completed after the buttons sees them scaled; the later probe's reference is
    // resolved before anything completes.
    class ScaleWitness : public TProbe {
    public:
        using TProbe::TProbe;
        // The base call logs "W->Z" first, then the button's position follows as an entry of its
        // own. The cast holds only because this class is used in a TTestForm alone, and the
        // definition must contain Button1.
        void loaded() override {
            TProbe::loaded();
            auto* form = static_cast<TTestForm*>(owner());
            g_log.push_back("Button1 at " + std::to_string(form->Button1->left()));
        }
    };
    // The registration is needed only while the text is read, so it is removed right afterwards
    // and no other test sees the class.
    registerClass("TScaleWitness", &makeComponent<ScaleWitness>);
    TTestForm form(nullptr);
    form.readDefinitionText(R"(F: TTestForm {
        Font.Height = -22
        TextHeight = 13
        W: TScaleWitness { Other = @Z }
        Button1: TButton { Left = 130 }
        Z: TProbe { Tag = 1 }
    })",
                            "test");
    unregisterClass("TScaleWitness");
    int h = form.measuredTextHeight();
    // The definition stores a text height of 13. If the measured height were 13 too, nothing would
    // be scaled and the test would prove nothing.
    QVERIFY(h != 13);
    // This is 130 * h / 13 rounded to the nearest integer, with both sides doubled to stay in
    // whole numbers. For h = 20 it is (5200 + 13) / 26 = 200.
    std::string scaledLeft = std::to_string((2 * 130 * h + 13) / 26);
    QCOMPARE(qt(g_log),
             QStringList({"F", "W->Z", QString::fromStdString("Button1 at " + scaledLeft), "Z"}));
}

// Button1 appears twice in the expected list: once from click() and once from a mouse click on its
// widget. Both ways must reach the bound handler with the button as sender.
void ReaderTest::eventsBindByName() {
    TTestForm form(nullptr);
    form.readDefinitionText(R"(F: TTestForm {
        Button1: TButton { OnClick -> clickb }
        Button2: TButton { OnClick -> ClickA }
    })",
                            "test");
    form.Button1->click();
    form.Button2->click();
    QTest::mouseClick(form.Button1->widget(), Qt::LeftButton);
    QCOMPARE(qt(form.clicks), QStringList({"B:Button1", "A:Button2", "B:Button1"}));
}

void ReaderTest::propertiesApplyInStoredOrder() {
    // With AutoSize on, the caption sizes the label; a later Width wins over it, an earlier
    // one does not.
    TTestForm form(nullptr);
    // Label1 gets 200 first and is then resized by its caption. Button1 sets Width twice, which is
    // no error: the second value, 33, replaces 10.
    form.readDefinitionText(R"(F: TTestForm {
        Label1: TLabel { Width = 200 Caption = "wide text" }
        Button1: TButton { Caption = "x" Width = 10 Width = 33 }
    })",
                            "test");
    QVERIFY(form.Label1->width() != 200);
    // The expected width is measured with the label widget's own font, so the test does not depend
    // on the fonts installed.
    QCOMPARE(
        form.Label1->width(),
        QFontMetrics(form.Label1->widget()->font()).size(Qt::TextSingleLine, "wide text").width());
    QCOMPARE(form.Button1->width(), 33);
}

void ReaderTest::propertyNames_data() {
    // A setting of the window or of its button, and the failure it gives ("" when taken).
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("message");
    const QString refused = ": invalid property or property value";
    // Property names are matched exactly, unlike the names of methods, resources and referenced
    // components.
    QTest::newRow("letter case counts") << "Button1"
                                        << "caption = \"x\""
                                        << "Error reading Button1.caption" + refused;
    QTest::newRow("font member") << "F"
                                 << "Font.Style = [fsBold]"
                                 << "";
    QTest::newRow("unknown font member") << "F"
                                         << "Font.Colour = clRed"
                                         << "Error reading F.Font.Colour" + refused;
    QTest::newRow("font member of the wrong kind") << "F"
                                                   << "Font.Height = \"x\""
                                                   << "Error reading F.Font.Height" + refused;
    QTest::newRow("the font group alone") << "F"
                                          << "Font = 1"
                                          << "Error reading F.Font" + refused;
    // The group is recognised by "Font" and the dot, so an underscore in that place makes it an
    // ordinary unknown name.
    QTest::newRow("a name that only begins like the group")
        << "F"
        << "Font_Height = -11"
        << "Error reading F.Font_Height" + refused;
    // Controls show the window's font; only the window and the grid's titles have one.
    QTest::newRow("font member of a control") << "Button1"
                                              << "Font.Height = -11"
                                              << "Error reading Button1.Font.Height" + refused;
    QTest::newRow("numeric colour of the window") << "F"
                                                  << "Color = 255"
                                                  << "";
}

void ReaderTest::propertyNames() {
    QFETCH(QString, object);
    QFETCH(QString, setting);
    QFETCH(QString, message);
    // A setting for F goes straight into the window; for any other object it is wrapped in a
    // TButton of that name.
    const QString definition =
        object == "F" ? "F: TTestForm {\n " + setting + "\n}"
                      : "F: TTestForm {\n " + object + ": TButton { " + setting + " }\n}";
    TTestForm form(nullptr);
    // Stays empty when reading succeeds, which is what the rows with an empty message expect.
    QString failure;
    try {
        form.readDefinitionText(definition.toStdString(), "test");
    } catch (const Exception& e) {
        failure = QString::fromStdString(e.message());
    }
    QCOMPARE(failure, message);
}

// Each row pairs a value as written with a line naming the kind it was parsed to, followed by its
// content. Booleans show as 1 or 0, and a collection shows only its number of items.
void ReaderTest::valueKinds_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("parsed");
    QTest::newRow("integer") << "-11"
                             << "int -11";
    QTest::newRow("float") << "1.5"
                           << "double 1.5";
    QTest::newRow("true") << "true"
                          << "bool 1";
    QTest::newRow("false") << "false"
                           << "bool 0";
    QTest::newRow("identifier") << "clBtnFace"
                                << "ident clBtnFace";
    // Only the lower-case words are booleans.
    QTest::newRow("capitalised True is an identifier") << "True"
                                                       << "ident True";
    QTest::newRow("empty set") << "[]"
                               << "set";
    QTest::newRow("set") << "[fsBold, fsItalic]"
                         << "set fsBold fsItalic";
    QTest::newRow("empty collection") << "{ }"
                                      << "collection 0";
    // An escaped quote does not end the string, and a # inside it starts no comment, while the #
    // that valueKinds puts after every value does.
    QTest::newRow("string") << "\"a \\\"b\\\" # c\""
                            << "string a \"b\" # c";
    QTest::newRow("strings") << "(\"x\", utf8\"y\")"
                             << "strings x y";
    QTest::newRow("reference") << "@DataSource1"
                               << "reference DataSource1";
}

// Uses the parser alone, with no form, so the property P need not exist in any class.
void ReaderTest::valueKinds() {
    QFETCH(QString, value);
    QFETCH(QString, parsed);
    DefinitionObject root =
        parseDefinition("F: TTestForm {\n P = " + value.toStdString() + " # comment\n}", "test");
    QCOMPARE(root.properties.size(), std::size_t(1));
    QString seen;
    // The value is a variant in two layers: either a reference or a stored value, which is itself
    // one of several kinds. A kind not handled below leaves the text empty and fails the
    // comparison.
    if (auto ref = std::get_if<ComponentReference>(&root.properties[0].value)) {
        seen = "reference " + QString::fromStdString(ref->name);
    } else {
        const StoredValue& v = std::get<StoredValue>(root.properties[0].value);
        if (auto n = std::get_if<std::int64_t>(&v))
            seen = "int " + QString::number(*n);
        else if (auto d = std::get_if<double>(&v))
            seen = "double " + QString::number(*d);
        else if (auto b = std::get_if<bool>(&v))
            seen = "bool " + QString::number(*b);
        else if (auto id = std::get_if<StoredIdent>(&v))
            seen = "ident " + QString::fromStdString(id->name);
        else if (auto set = std::get_if<StoredSet>(&v))
            seen = QStringList(QStringList{"set"} + qt(set->members)).join(' ');
        else if (auto c = std::get_if<StoredCollection>(&v))
            seen = "collection " + QString::number(c->items);
        else if (auto str = std::get_if<std::string>(&v))
            seen = "string " + QString::fromStdString(*str);
        else if (auto list = std::get_if<StoredStrings>(&v))
            seen = QStringList(QStringList{"strings"} + qt(list->lines)).join(' ');
    }
    QCOMPARE(seen, parsed);
}

// Each row gives a code page, one literal and the bytes the query must hold. Text marked utf8 is
// converted to the code page; a plain string keeps its bytes.
void ReaderTest::textValues_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("literal");  // as written in the definition
    QTest::addColumn<QByteArray>("expected");
    // The literal is split before the 1 because a hex escape in C++ takes every hex digit that
    // follows, so the digit would otherwise become part of the last byte.
    const QByteArray table =
        "utf8\"select * from \xE8\xB3\x87\xE6\x96\x99\xE8\xA1\xA8"
        "1\"";
    QTest::newRow("UTF-8 code page") << "UTF-8" << table
                                     << QByteArray(
                                            "select * from \xE8\xB3\x87\xE6\x96\x99\xE8\xA1\xA8"
                                            "1");
    QTest::newRow("Big5 code page") << "BIG5" << table
                                    << QByteArray(
                                           "select * from \xB8\xEA\xAE\xC6\xAA\xED"
                                           "1");
    // One question mark stands for each missing character, not for each of its bytes: nine bytes
    // become three marks.
    QTest::newRow("code page lacks the characters")
        << "ISO-8859-1" << table << QByteArray("select * from ???1");
    QTest::newRow("two-byte sequence")
        << "ISO-8859-1" << QByteArray("utf8\"caf\xC3\xA9\"") << QByteArray("caf\xE9");
    // The doubled backslashes leave the escapes for the definition parser to decode, and the UTF-8
    // rule applies to the bytes they yield.
    QTest::newRow("escaped bytes")
        << "UTF-8" << QByteArray("utf8\"\\xE8\\xB3\\x87\"") << QByteArray("\xE8\xB3\x87");
    // One sequence of four bytes empties the whole text, including the a and b around it.
    // Malformed and cut-short sequences below do the same.
    QTest::newRow("four-byte sequence")
        << "UTF-8" << QByteArray("utf8\"a\\xF0\\x9F\\x98\\x80b\"") << QByteArray();
    QTest::newRow("malformed") << "UTF-8" << QByteArray("utf8\"a\\xC3(b\"") << QByteArray();
    QTest::newRow("cut short") << "UTF-8" << QByteArray("utf8\"ab\\xE8\\xB3\"") << QByteArray();
    // Without the utf8 mark the bytes are not checked, so a sequence that is not valid UTF-8
    // passes as it is.
    QTest::newRow("byte string unchanged")
        << "UTF-8" << QByteArray("\"\\xE9t\\xE9\"") << QByteArray("\xE9t\xE9");
    QTest::newRow("byte string in Big5")
        << "BIG5" << QByteArray("\"\\xB8\\xEA\"") << QByteArray("\xB8\xEA");
}

void ReaderTest::textValues() {
    QFETCH(QString, codePage);
    QFETCH(QByteArray, literal);
    QFETCH(QByteArray, expected);
    // Must be in place before the text is read, because the conversion depends on the code page in
    // force.
    codepage::ScopedCodePage scoped(codePage.toStdString());
    TTestForm form(nullptr);
    form.readDefinitionText("F: TTestForm {\n Q: TADOQuery {\n Active = false\n SQL.Strings = (" +
                                literal.toStdString() + ")\n }\n}",
                            "test");
    auto* query = dynamic_cast<TADOQuery*>(form.findComponent("Q"));
    QVERIFY(query);
    // Holds for refused text too: its line is kept, but empty.
    QCOMPARE(query->sql().size(), std::size_t(1));
    // Compared as bytes, since text in Big5 or ISO-8859-1 would not survive a conversion through
    // QString.
    QCOMPARE(QByteArray::fromStdString(query->sql()[0]), expected);
}

// Creates the application object before the tests run, which the widgets behind the forms need.
QTEST_MAIN(ReaderTest)
#include "tst_reader.moc"
