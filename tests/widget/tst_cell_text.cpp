// What a cell shows of a value of any size and with any character, on the real main window: a
// bounded beginning with a mark that more follows, the controls that would reorder or hide the
// text made visible; and what it never changes: the record, the file and the cell editor.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "data/ado_query.h"
#include "platform/grid/cell_text.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_view.h"
#include "tst_form_support.h"
#include "ui/unit1.h"

using namespace tf;
using namespace tf::test;

namespace {

// The main window on a 資料表1 (id, t) whose first row holds the value `sql` makes, shown, with
// the focus in the grid on that row's t.
struct Window : OwnTableWindow {
    Window(const QString& type, const QString& sql) : OwnTableWindow(nullptr) {
        const QByteArray schema =
            ("CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, t " + type +
             ", n INT); INSERT INTO 資料表1 VALUES (1, " + sql + ", 7), (2, 'short', 8);")
                .toUtf8();
        test::execSql("1234.mdb", schema.constData());
        create();
        QVERIFY(showAndActivate(*form));
        view()->setFocus();
        QTRY_VERIFY(view()->hasFocus());
        key(Qt::Key_Right);
    }
    GridView* view() { return form->DBGrid1->view(); }
    void key(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }
    // The first row's t as the view draws it and as assistive technology reads it.
    QString drawn() { return view()->model()->index(0, 1).data(Qt::DisplayRole).toString(); }
    QString heard() {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view());
        return table->tableInterface()->cellAt(0, 1)->text(QAccessible::Name);
    }
    QString editorText() {
        auto* editor = qobject_cast<QLineEdit*>(view()->cellEditor());
        return editor ? editor->text() : QString("<closed>");
    }
};

const QString kMore = QString(QChar(0x2026));

}  // namespace

class CellTextTest : public QObject {
    Q_OBJECT

private slots:
    void aLongValueShowsItsBeginning_data();
    void aLongValueShowsItsBeginning();
    void aValueTooLongForTheEditorIsRefusedInWords();
    void invisibleControlsAreShown_data();
    void invisibleControlsAreShown();
};

// Each value: what its cell shows. The bound counts the bytes of the stored UTF-8 (2,048); a
// character it would split is left out whole.
void CellTextTest::aLongValueShowsItsBeginning_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("bytes");  // of the value in the file: kept whole

    const QString x = "replace(hex(zeroblob(%1)), '00', '%2')";
    QTest::newRow("a short text") << "TEXT"
                                  << "'abc'"
                                  << "abc"
                                  << "3";
    QTest::newRow("exactly the bound")
        << "TEXT" << x.arg(2048).arg("x") << QString(2048, 'x') << "2048";
    QTest::newRow("one byte over")
        << "TEXT" << x.arg(2049).arg("x") << QString(2048, 'x') + kMore << "2049";
    QTest::newRow("three megabytes")
        << "TEXT" << x.arg(3'000'000).arg("x") << QString(2048, 'x') + kMore << "3000000";
    // 682 whole characters of three bytes are 2,046 bytes; the 683rd would split.
    QTest::newRow("three-byte characters")
        << "TEXT" << x.arg(100'000).arg("資") << QString(682, QChar(0x8CC7)) + kMore << "300000";
    // One byte, then characters of four bytes (a surrogate pair each on screen): 511 of them
    // end at 2,045 bytes, and no pair is cut in half.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("four-byte characters")
        << "TEXT"
        << "'a' || " + x.arg(100'000).arg(face) << "a" + face.repeated(511) + kMore << "400001";
    // A long text in a column of numbers is kept as the text it is, and cut as a text is.
    QTest::newRow("a text in a number column")
        << "INT" << x.arg(1'000'000).arg("9z") << QString("9z").repeated(1024) + kMore << "2000000";
    // Bytes are shown as one word, whatever their length: nothing of that word is left out.
    QTest::newRow("three megabytes of bytes") << "BLOB"
                                              << "zeroblob(3000000)"
                                              << "(BLOB)"
                                              << "3000000";
}

void CellTextTest::aLongValueShowsItsBeginning() {
    QFETCH(QString, type);
    QFETCH(QString, sql);
    QFETCH(QString, shown);
    QFETCH(QString, bytes);
    Window w(type, sql);
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(w.drawn(), shown);
    QCOMPARE(w.heard(), shown);
    // Across the row and back, and then a change of another column stored: the value in the
    // record and in the file is the whole one.
    w.key(Qt::Key_Right);
    w.key(Qt::Key_Home);
    w.key(Qt::Key_Right);
    w.key(Qt::Key_Right);
    QTest::keyClicks(QApplication::focusWidget(), "5");
    w.key(Qt::Key_Down);
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(w.file("n"), QString("5,8"));
    QCOMPARE(w.file("length(CAST(t AS BLOB))"), bytes + ",5");
    QCOMPARE(w.drawn(), shown);
    // The record holds every byte of it.
    w.query().first();
    TField& t = w.query().fieldByName("t");
    const Variant held = t.value();
    const std::size_t heldBytes =
        held.get<Bytes>() ? held.get<Bytes>()->size() : t.displayText().size();
    QCOMPARE(QString::number(heldBytes), bytes);
}

// A text longer than the one-line editor takes: asking for the editor (F2, typing) is refused
// with one message each time, the editor stays closed and nothing is changed; the row is still
// browsed and its short neighbour edited as usual.
void CellTextTest::aValueTooLongForTheEditorIsRefusedInWords() {
    Window w("TEXT", QString("replace(hex(zeroblob(%1)), '00', 'x')").arg(kEditedBytes + 1));
    const std::string refusal =
        "Field 't' cannot be edited in the grid: its text is longer than the 256 KiB the cell "
        "editor takes; the value is kept as it is";
    w.key(Qt::Key_F2);
    QCOMPARE(w.failures.messages, std::vector<std::string>{refusal});
    QCOMPARE(w.editorText(), QString("<closed>"));
    QTest::keyClicks(QApplication::focusWidget(), "y");
    QCOMPARE(w.failures.messages, (std::vector<std::string>{refusal, refusal}));
    QCOMPARE(w.editorText(), QString("<closed>"));
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    w.key(Qt::Key_Down);
    QTest::keyClicks(QApplication::focusWidget(), "z");
    QCOMPARE(w.editorText(), QString("z"));
    w.key(Qt::Key_Up);
    QCOMPARE(w.failures.messages.size(), 2u);
    QCOMPARE(w.file("length(t)"), QString("%1,1").arg(kEditedBytes + 1));
}

// Each value: what its cell shows and a screen reader hears. The record, the file and the cell
// editor keep the characters as they are.
void CellTextTest::invisibleControlsAreShown_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    const auto u = [](std::initializer_list<char16_t> units) {
        return QString(reinterpret_cast<const QChar*>(std::data(units)),
                       static_cast<qsizetype>(units.size()));
    };
    QTest::newRow("an override makes a name look harmless") << "abc" + u({0x202E}) + "gnp.exe"
                                                            << "abc[U+202E]gnp.exe";
    QTest::newRow("embeddings and their pop")
        << u({0x202A}) + "a" + u({0x202B}) + "b" + u({0x202C}) + u({0x202D})
        << "[U+202A]a[U+202B]b[U+202C][U+202D]";
    QTest::newRow("isolates") << u({0x2066}) + "x" + u({0x2067}) + u({0x2068}) + u({0x2069})
                              << "[U+2066]x[U+2067][U+2068][U+2069]";
    QTest::newRow("direction marks")
        << u({0x200E, 'a', 0x200F, 'b', 0x061C}) << "[U+200E]a[U+200F]b[U+061C]";
    QTest::newRow("invisible characters") << u({'p', 0x200B, 'a', 0x2060, 'y', 0xFEFF, 0x2062})
                                          << "p[U+200B]a[U+2060]y[U+FEFF][U+2062]";
    // What scripts and emoji need, and right-to-left text itself, is shown as it is.
    const QString joined = u({0xD83D, 0xDC69, 0x200D, 0xD83D, 0xDCBB});
    QTest::newRow("a joiner inside an emoji") << joined << joined;
    const QString hebrew = u({0x05E9, 0x05DC, 0x05D5, 0x05DD});
    QTest::newRow("right-to-left letters") << hebrew + ".txt" << hebrew + ".txt";
}

void CellTextTest::invisibleControlsAreShown() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    Window w("TEXT", "CAST(x'" + QString::fromLatin1(value.toUtf8().toHex()) + "' AS TEXT)");
    QCOMPARE(w.drawn(), shown);
    QCOMPARE(w.heard(), shown);
    w.key(Qt::Key_F2);
    QCOMPARE(w.editorText(), value);
    w.key(Qt::Key_Escape);
    QCOMPARE(w.file("hex(t)"), QString::fromLatin1(value.toUtf8().toHex().toUpper()) + "," +
                                   QString::fromLatin1(QByteArray("short").toHex().toUpper()));
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
}

QTEST_MAIN(CellTextTest)
#include "tst_cell_text.moc"
