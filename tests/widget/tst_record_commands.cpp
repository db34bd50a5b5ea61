// The two buttons of the main window on a real file: what "update" and "insert" do in every
// state of the query, and the cases a user meets most.
#include <memory>

#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include "data/ado_query.h"
#include "platform/forms/edit.h"
#include "tst_form_support.h"
#include "ui/unit1.h"

using namespace tf;
using namespace tf::test;

namespace {

enum class Setup {
    Browse,         // on the second record
    Empty,          // no records
    EditChanged,    // the second record being changed in another column
    EditUntouched,  // the second record in edit, nothing assigned
    Insert,         // a new record begun at the second row, nothing assigned
    InsertChanged,  // a new record begun at the second row, another column assigned
    Closed,         // the file could not be opened
};

constexpr const char* kSchema =
    "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50), other TEXT)";

// The main window on a 資料表1 of our own, with two rows unless told otherwise.
struct Window : OwnTableWindow {
    explicit Window(const char* schema = kSchema, bool withRows = true) : OwnTableWindow(schema) {
        if (schema && withRows)
            test::execSql("1234.mdb",
                          "INSERT INTO 資料表1 (ab, cf, other) VALUES "
                          "('a1', 'c1', 'o1'), ('a2', 'c2', 'o2')");
        create();
    }
    void type(const char* ab, const char* cf) {
        form->Edit1->setText(ab);
        form->Edit2->setText(cf);
    }
    void press(const char* name) {
        QAbstractButton* b = button(name);
        QVERIFY(b);
        b->click();
    }
};

// Every row of the file, in key order, each value quoted: '' is an empty text, NULL none.
QString file() {
    return QString::fromStdString(
        test::queryText("1234.mdb",
                        "SELECT group_concat(quote(ab) || quote(cf) || quote(other), ',') FROM "
                        "(SELECT * FROM 資料表1 ORDER BY id)"));
}

}  // namespace

class RecordCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void commandByState_data();
    void commandByState();
    void updateAfterInsertAddsOnceThenEdits();
    void missingColumnLeavesTheHalfDoneChangePending();
    void requiredColumnLeftEmptyKeepsTheNewRecord();
};

void RecordCommandsTest::commandByState_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("message");

    const QString two = "'a1''c1''o1','a2''c2''o2'";
    const QString closed = "ADOQuery1: Cannot perform this operation on a closed dataset";
    // The boxes hold " x " and nothing: stored exactly so, an empty box as an empty text.
    QTest::newRow("browse update") << Setup::Browse << "Button1"
                                   << "browse"
                                   << "'a1''c1''o1',' x ''''o2'" << 2 << 1 << "";
    QTest::newRow("browse insert") << Setup::Browse << "Button2"
                                   << "insert" << two << 3 << 1 << "";
    QTest::newRow("empty update") << Setup::Empty << "Button1"
                                  << "browse"
                                  << "' x '''NULL" << 1 << 0 << "";
    QTest::newRow("empty insert") << Setup::Empty << "Button2"
                                  << "insert"
                                  << "" << 1 << 0 << "";
    QTest::newRow("edit update") << Setup::EditChanged << "Button1"
                                 << "browse"
                                 << "'a1''c1''o1',' x ''''grid'" << 2 << 1 << "";
    QTest::newRow("edit insert") << Setup::EditChanged << "Button2"
                                 << "insert"
                                 << "'a1''c1''o1','a2''c2''grid'" << 3 << 1 << "";
    QTest::newRow("untouched edit insert") << Setup::EditUntouched << "Button2"
                                           << "insert" << two << 3 << 1 << "";
    QTest::newRow("insert update") << Setup::Insert << "Button1"
                                   << "browse" << two + ",' x '''NULL" << 3 << 1 << "";
    QTest::newRow("insert insert") << Setup::Insert << "Button2"
                                   << "insert" << two << 3 << 1 << "";
    QTest::newRow("changed insert insert") << Setup::InsertChanged << "Button2"
                                           << "insert" << two + ",NULLNULL'grid'" << 4 << 1 << "";
    QTest::newRow("closed update") << Setup::Closed << "Button1"
                                   << "closed"
                                   << "" << 0 << 0 << closed;
    QTest::newRow("closed insert") << Setup::Closed << "Button2"
                                   << "closed"
                                   << "" << 0 << 0 << closed;
}

void RecordCommandsTest::commandByState() {
    QFETCH(Setup, setup);
    QFETCH(QString, button);
    QFETCH(QString, state);
    QFETCH(QString, file);
    QFETCH(int, records);
    QFETCH(int, current);
    QFETCH(QString, message);

    Window w(setup == Setup::Closed ? nullptr : kSchema, setup != Setup::Empty);
    TADOQuery& query = w.query();
    switch (setup) {
        case Setup::Browse:
            query.moveBy(1);
            break;
        case Setup::EditChanged:
            query.moveBy(1);
            query.edit();
            query.fieldByName("other").setValue(Variant("grid"));
            break;
        case Setup::EditUntouched:
            query.moveBy(1);
            query.edit();
            break;
        case Setup::Insert:
            query.moveBy(1);
            query.insert();
            break;
        case Setup::InsertChanged:
            query.moveBy(1);
            query.insert();
            query.fieldByName("other").setValue(Variant("grid"));
            break;
        case Setup::Empty:
        case Setup::Closed:
            break;
    }
    w.type(" x ", "");
    w.press(button.toLatin1().constData());

    QCOMPARE(stateName(query.state()), state);
    if (setup != Setup::Closed)
        QCOMPARE(::file(), file.isEmpty() ? QString("NULL") : file);
    else
        QVERIFY(!QFile::exists("1234.mdb"));
    QCOMPARE(static_cast<int>(query.recordCount()), records);
    QCOMPARE(static_cast<int>(query.recNo()), current);
    QCOMPARE(QString::fromStdString(w.failures.messages.empty() ? std::string()
                                                                : w.failures.messages.front()),
             message);
    QVERIFY(w.failures.messages.size() <= 1);
}

void RecordCommandsTest::updateAfterInsertAddsOnceThenEdits() {
    Window w;
    w.press("Button2");
    w.type("new", "row");
    w.press("Button1");
    QCOMPARE(file(), QString("'a1''c1''o1','a2''c2''o2','new''row'NULL"));
    QCOMPARE(w.query().fieldByName("ab").displayText(), std::string("new"));
    w.type("again", "edited");
    w.press("Button1");
    QCOMPARE(file(), QString("'a1''c1''o1','a2''c2''o2','again''edited'NULL"));
    QVERIFY(w.failures.messages.empty());
}

// A table without cf: ab is changed in memory, the record stays in edit with nothing stored,
// and "insert" next stores the half-done change because the record is modified.
void RecordCommandsTest::missingColumnLeavesTheHalfDoneChangePending() {
    Window w(
        "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT);"
        "INSERT INTO 資料表1 (ab) VALUES ('old')",
        false);
    w.type("half", "lost");
    w.press("Button1");
    QCOMPARE(w.failures.messages, std::vector<std::string>{"ADOQuery1: Field 'cf' not found"});
    QCOMPARE(stateName(w.query().state()), QString("edit"));
    QCOMPARE(w.query().fieldByName("ab").displayText(), std::string("half"));
    QCOMPARE(QString::fromStdString(test::queryText("1234.mdb", "SELECT ab FROM 資料表1")),
             QString("old"));
    w.press("Button2");
    QCOMPARE(QString::fromStdString(test::queryText("1234.mdb", "SELECT ab FROM 資料表1")),
             QString("half"));
    QCOMPARE(stateName(w.query().state()), QString("insert"));
}

// A column the database requires, left empty: the database's refusal, without the dataset's
// name, and the new record stays pending with both texts; the next try stores it.
void RecordCommandsTest::requiredColumnLeftEmptyKeepsTheNewRecord() {
    Window w("CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT, need TEXT NOT NULL)",
             false);
    w.press("Button2");
    w.type("x", "y");
    w.press("Button1");
    QCOMPARE(w.failures.messages,
             std::vector<std::string>{"NOT NULL constraint failed: 資料表1.need"});
    QCOMPARE(stateName(w.query().state()), QString("insert"));
    QCOMPARE(w.query().fieldByName("ab").displayText(), std::string("x"));
    QCOMPARE(w.query().fieldByName("cf").displayText(), std::string("y"));
    QCOMPARE(QString::fromStdString(test::queryText("1234.mdb", "SELECT count(*) FROM 資料表1")),
             QString("0"));
    // Pressing "update" again takes the boxes' texts as they are now.
    w.type("x2", "y2");
    w.press("Button1");
    QCOMPARE(w.failures.messages.size(), std::size_t(2));
    QCOMPARE(w.query().fieldByName("ab").displayText(), std::string("x2"));
    QCOMPARE(w.query().fieldByName("cf").displayText(), std::string("y2"));
}

QTEST_MAIN(RecordCommandsTest)
#include "tst_record_commands.moc"
