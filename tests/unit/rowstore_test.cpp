// The snapshot's memory: every kind of value comes back as it went in, whatever a text's
// length takes to write, also once another store's rows were taken over and its unused room
// given back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/rowstore.h"

namespace tf::ado {
namespace {

// Texts whose lengths need one to four bytes, with each one's edges.
const std::vector<std::size_t> kLengths = {0, 1, 127, 128, 16383, 16384, 2097151, 2097152};

std::string textOf(std::size_t length, char fill) {
    std::string s(length, fill);
    if (length)
        s.back() = '!';  // the end is where a wrong length would show
    return s;
}

// Row i's text: each length of kLengths once, then short ones.
std::size_t lengthOf(std::size_t i) {
    return i < kLengths.size() ? kLengths[i] : i % 200;
}

void fill(RowStore& rows, std::size_t count, char fill) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t slot = rows.appendRow();
        const std::string text = textOf(lengthOf(i), fill);
        rows.set(slot, 0, DbValue::ofText(text).view());
        rows.set(slot, 1, DbValue::ofInteger(static_cast<std::int64_t>(i)).view());
    }
}

void expectFilled(const RowStore& rows, std::size_t first, std::size_t count, char fill) {
    for (std::size_t i = 0; i < count; ++i) {
        const DbValueView text = rows.get(first + i, 0);
        ASSERT_EQ(text.kind, StorageClass::Text);
        ASSERT_EQ(text.bytes, textOf(lengthOf(i), fill)) << "row " << first + i;
        ASSERT_EQ(rows.get(first + i, 1).integer, static_cast<std::int64_t>(i));
    }
}

TEST(RowStore, EveryValueComesBackAsStored) {
    RowStore rows(2);
    fill(rows, 300, 'a');
    const std::size_t slot = rows.appendRow();
    rows.set(slot, 0, DbValue::ofReal(-0.25).view());
    rows.set(slot, 1, DbValue::ofBlob(std::string("\0\x80\xff", 3)).view());
    const std::size_t empty = rows.appendRow();
    expectFilled(rows, 0, 300, 'a');
    EXPECT_EQ(rows.get(slot, 0).real, -0.25);
    EXPECT_EQ(rows.get(slot, 1).kind, StorageClass::Blob);
    EXPECT_EQ(rows.get(slot, 1).bytes, std::string("\0\x80\xff", 3));
    EXPECT_EQ(rows.get(empty, 0).kind, StorageClass::Null);
    for (const std::size_t length : kLengths)
        EXPECT_EQ(RowStore::bytesFor(length), length + (length < 128       ? 1
                                                        : length < 16384   ? 2
                                                        : length < 2097152 ? 3
                                                                           : 4));
}

// As a reader hands batches over: whole blocks, then a last partial one; the first store keeps
// storing after it, into the room it now has.
TEST(RowStore, RowsTakenOverKeepTheirValues) {
    const std::size_t block = RowStore::rowsPerBlock();
    RowStore rows(2);
    fill(rows, block, 'a');
    RowStore batch(2, 2 * 1024 * 1024);
    fill(batch, 2 * block, 'b');
    batch.trimUnused();
    RowStore last(2);
    fill(last, 5, 'c');
    last.trimUnused();
    rows.append(std::move(batch));
    rows.append(std::move(last));
    EXPECT_EQ(rows.rowCount(), 3 * block + 5);
    fill(rows, 20, 'd');  // rows after the taken ones, as an insert adds them
    expectFilled(rows, 0, block, 'a');
    expectFilled(rows, block, 2 * block, 'b');
    expectFilled(rows, 3 * block, 5, 'c');
    expectFilled(rows, 3 * block + 5, 20, 'd');
}

// Rows appended for a store that failed are removed again, one past a block's end among them;
// the rows taken or appended afterwards land where their slots say, after the rows held.
TEST(RowStore, RowsRemovedAgainLeaveNoGap) {
    const std::size_t block = RowStore::rowsPerBlock();
    RowStore rows(2);
    fill(rows, block, 'a');
    for (int i = 0; i < 3; ++i)
        rows.appendRow();
    for (int i = 0; i < 3; ++i)
        rows.removeLastRow();
    RowStore batch(2);
    fill(batch, block, 'b');
    rows.append(std::move(batch));
    fill(rows, 3, 'c');
    EXPECT_EQ(rows.rowCount(), 2 * block + 3);
    expectFilled(rows, 0, block, 'a');
    expectFilled(rows, block, block, 'b');
    expectFilled(rows, 2 * block, 3, 'c');
}

}  // namespace
}  // namespace tf::ado
