/*
 * Builds a TADOQuery by storing its properties between beginLoading() and loaded(). Active is set
 * before the connection and the SQL are there, so opening has to wait for loaded(). The SQL lines
 * are expected in the ANSI code page, and the default connection names its file relative to the
 * working directory, which the test must have entered first.
 */
#pragma once
// The query as the window definition makes it, completed, so that it opens as at start-up.

#include <memory>
#include <string>
#include <vector>

#include "data/ado_query.h"
#include "platform/system/codepage.h"

namespace tf::test {

inline constexpr const char* kConnection =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=1234.mdb;Persist Security Info=False";

inline std::unique_ptr<TADOQuery> makeQuery(const std::string& connection = kConnection,
                                            std::vector<std::string> sql = {
                                                codepage::ansiFromUtf8("select * from 資料表1")}) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->setName("ADOQuery1");
    q->beginLoading();
    q->setStoredProperty("Active", true);
    q->setStoredProperty("ConnectionString", connection);
    q->setStoredProperty("CursorType", StoredIdent{"ctStatic"});
    q->setStoredProperty("Parameters", StoredCollection{});
    q->setStoredProperty("SQL.Strings", StoredStrings{std::move(sql)});
    q->loaded();
    return q;
}

}  // namespace tf::test
