// Finding a field by name and the store rule that every assignment ends in.
#include <functional>

#include <gtest/gtest.h>

#include "field_fixture.h"
#include "platform/db/datasource.h"
#include "platform/system/exception.h"
#include "support/failure_of.h"

namespace {

using fieldtest::Kind;
using fieldtest::makeField;

// Fixes the expected type to tf::EDatabaseError, so a test passes just the action and compares the
// returned text with the whole message, with or without the dataset prefix.
std::string failureOf(const std::function<void()>& action) {
    return tf::test::failureOf<tf::EDatabaseError>(action);
}

class Lookup : public testing::Test {
protected:
    // The order in which the columns are added gives the indices the tests use: 0 for "ab", 1 for
    // "AB", 2 for the umlaut name. If the ASSERT fails, the test body does not run, since folding
    // that name needs the German locale.
    void SetUp() override {
        ASSERT_TRUE(locale_.ok());
        data_.addColumn(makeField(Kind::Integer), "ab");
        data_.addColumn(makeField(Kind::String), "AB");  // same name, other case: the first wins
        data_.addColumn(makeField(Kind::String), "\xC3\x84rger");  // Ärger
        data_.open();
    }
    fieldtest::LocaleSwitch locale_{"de_DE.UTF-8"};
    fieldtest::MemoryDataSet data_;
};

TEST_F(Lookup, IgnoresCaseByTheLocaleAndTakesTheFirstMatch) {
    EXPECT_EQ(&data_.fieldByName("ab"), &data_.field(0));
    EXPECT_EQ(&data_.fieldByName("Ab"), &data_.field(0));
    EXPECT_EQ(&data_.fieldByName("AB"), &data_.field(0));
    // The first letter is lower case here (C3 A4) and upper case in the column name (C3 84), so
    // folding ASCII letters alone would miss the match.
    EXPECT_EQ(data_.findField("\xC3\xA4RGER"), &data_.field(2));  // äRGER
    // A name matches as a whole, not by its tail, and findField answers a miss with a null pointer
    // where fieldByName throws.
    EXPECT_EQ(data_.findField("rger"), nullptr);
    EXPECT_EQ(data_.findField(""), nullptr);
}

TEST_F(Lookup, MissingNameIsReportedAsWrittenWithTheDatasetPrefix) {
    EXPECT_EQ(failureOf([&] { data_.fieldByName("cF"); }), "ADOQuery1: Field 'cF' not found");
}

// The call to edit() rules out a refusal for the dataset's state. Asking for "AB" finds column 0,
// so the message says 'ab' and not the name asked for.
TEST_F(Lookup, MessagesNameTheFieldByItsOwnName) {
    data_.edit();
    EXPECT_EQ(failureOf([&] { data_.fieldByName("AB").setValue(tf::Variant("abc")); }),
              "Invalid value for field 'ab'");
}

// Records every event the dataset passes to its controls.
class Recorder : public tf::TDataLink {
public:
    void dataEvent(tf::DataEvent event, const tf::TField* field) override {
        events.emplace_back(event, field);
    }
    std::vector<std::pair<tf::DataEvent, const tf::TField*>> events;
};

class StoreRule : public testing::Test {
protected:
    void SetUp() override {
        data_.addColumn(makeField(Kind::Integer), "ab");
        data_.addColumn(makeField(Kind::String), "cf");
        data_.addColumn(makeField(Kind::AutoInc), "id", true);
        data_.addColumn(makeField(Kind::Memo), "note", true);
        // The cells follow the column order: 7 for ab, "old" for cf, 1 for id, "memo" for note.
        // The true passed with id and note makes them read-only.
        data_.rows.push_back({tf::DbValue::ofInteger(7), tf::DbValue::ofText("old"),
                              tf::DbValue::ofInteger(1), tf::DbValue::ofText("memo")});
        data_.open();
        source_.setDataSet(&data_);
        source_.addLink(&recorder_);
    }
    // Members are destroyed in reverse order, so recorder_ goes before source_. Taking the link
    // off here means source_ no longer refers to it by then.
    void TearDown() override { source_.removeLink(&recorder_); }

    tf::TField& ab() { return data_.field(0); }
    tf::TField& cf() { return data_.field(1); }

    fieldtest::MemoryDataSet data_;
    tf::TDataSource source_{nullptr};
    Recorder recorder_;
};

TEST_F(StoreRule, OutsideEditOrInsertIsRefusedWithTheDatasetPrefix) {
    EXPECT_EQ(failureOf([&] { ab().setValue(tf::Variant("5")); }),
              "ADOQuery1: Dataset not in edit or insert mode");
    EXPECT_EQ(failureOf([&] { ab().setText("5"); }),
              "ADOQuery1: Dataset not in edit or insert mode");
    // Neither refused call touched the value: it is still the 7 of the stored row.
    EXPECT_EQ(ab().value(), tf::Variant(std::int32_t{7}));
}

TEST_F(StoreRule, ReadOnlyFieldIsRefusedAndAMemoSpeaksThroughItsDataset) {
    data_.edit();
    EXPECT_EQ(failureOf([&] { data_.fieldByName("ID").setValue(tf::Variant("3")); }),
              "Field 'id' cannot be modified");
    EXPECT_EQ(failureOf([&] { data_.fieldByName("note").setText("x"); }),
              "ADOQuery1: Field 'note' cannot be modified");
    EXPECT_FALSE(data_.modified());
}

TEST_F(StoreRule, ValueReplacesTheOldOneAndJoinsTheAssignedListOnce) {
    data_.edit();
    // Drops whatever edit() itself sent, so that the count below covers the four assignments
    // alone.
    recorder_.events.clear();
    cf().setValue(tf::Variant("x"));
    ab().setText("1");
    cf().setText("y");
    ab().setValue(tf::Variant("2"));
    EXPECT_TRUE(data_.modified());
    // Indices stand in the order of first assignment: cf (1), then ab (0). The second round
    // changes the values but adds no entry, while the recorder still gets one event for each of
    // the four calls.
    EXPECT_EQ(data_.pending()->assigned, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(ab().value(), tf::Variant(std::int32_t{2}));
    EXPECT_EQ(cf().value(), tf::Variant(std::string("y")));
    ASSERT_EQ(recorder_.events.size(), 4u);
    EXPECT_EQ(recorder_.events[0],
              std::make_pair(tf::DataEvent::RecordChanged, static_cast<const tf::TField*>(&cf())));
    EXPECT_EQ(recorder_.events[3],
              std::make_pair(tf::DataEvent::RecordChanged, static_cast<const tf::TField*>(&ab())));
    data_.post();
    EXPECT_EQ(data_.rows[0][0], tf::DbValue::ofInteger(2));
    EXPECT_EQ(data_.rows[0][1], tf::DbValue::ofText("y"));
}

// "abc" is no number and 70000000000 is beyond 32 bits. Both refusals must leave 12 in place, keep
// the list of assigned fields and stay in dsEdit, so that the user can correct the entry and go
// on.
TEST_F(StoreRule, RefusedValueLeavesEveryEarlierAssignmentInPlace) {
    data_.edit();
    ab().setValue(tf::Variant("12"));
    cf().setValue(tf::Variant("new"));
    EXPECT_THROW(ab().setValue(tf::Variant("abc")), tf::EDatabaseError);
    EXPECT_THROW(ab().setText("70000000000"), tf::EDatabaseError);
    EXPECT_EQ(ab().value(), tf::Variant(std::int32_t{12}));
    EXPECT_EQ(cf().value(), tf::Variant(std::string("new")));
    EXPECT_EQ(data_.pending()->assigned, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(data_.state(), tf::TDataSetState::dsEdit);
}

TEST_F(StoreRule, NullVariantAndEmptyCellClearTheField) {
    data_.edit();
    ab().setValue(tf::Variant::null());
    EXPECT_TRUE(ab().isNull());
    // Clearing counts as an assignment, so the null reaches the row on post().
    EXPECT_EQ(data_.pending()->assigned, (std::vector<std::size_t>{0}));
    data_.post();
    EXPECT_TRUE(data_.rows[0][0].isNull());
    data_.edit();
    cf().setText("");
    data_.post();
    EXPECT_EQ(data_.rows[0][1], tf::DbValue::ofText(""));  // an empty string, not null
}

}  // namespace
