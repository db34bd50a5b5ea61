#include "ado_query.h"

#include <string>

#include "platform/system/codepage.h"
#include "platform/system/escape.h"
#include "platform/system/exception.h"
#include "platform/system/stored_properties.h"

namespace tf {

TADOQuery::TADOQuery(TComponent* owner) : TCustomADODataSet(owner) {}

void TADOQuery::setSql(std::vector<std::string> lines) {
    sql_ = std::move(lines);
    // Every line, the last included, ends with CR LF.
    std::string text;
    for (const auto& line : sql_)
        text += line + "\r\n";
    mutableCommand().setCommandText(codepage::utf16FromAnsi(text));
}

namespace {
bool setStoredCursorType(TADOQuery& q, const StoredIdent& id) {
    static const std::pair<const char*, ado::CursorType> kTypes[] = {
        {"ctUnspecified", ado::CursorType::ForwardOnly},
        {"ctOpenForwardOnly", ado::CursorType::ForwardOnly},
        {"ctKeyset", ado::CursorType::Keyset},
        {"ctDynamic", ado::CursorType::Dynamic},
        {"ctStatic", ado::CursorType::Static},
    };
    for (const auto& [name, type] : kTypes)
        if (id.name == name) {
            q.setCursorType(type);
            return true;
        }
    return false;
}

}  // namespace

const ComponentProperties& TADOQuery::storedProperties() const {
    static constexpr ComponentProperty kOwn[] = {
        // Only remembered: the query opens in its completion step.
        stored("Active", [](TADOQuery& q, bool on) { q.activeStored_ = on; }),
        stored("ConnectionString",
               [](TADOQuery& q, const std::string& s) { q.setConnectionString(s); }),
        stored("CursorType",
               [](TADOQuery& q, const StoredIdent& id) { return setStoredCursorType(q, id); }),
        // Only empty collections occur: there is nothing to keep.
        stored("Parameters", [](TADOQuery&, const StoredCollection&) {}),
        stored("SQL.Strings", [](TADOQuery& q, const StoredStrings& s) { q.setSql(s.lines); }),
    };
    static const ComponentProperties kTable{kOwn, &TCustomADODataSet::storedProperties()};
    return kTable;
}

void TADOQuery::loaded() {
    TCustomADODataSet::loaded();
    if (!activeStored_)
        return;
    try {
        open();
    } catch (...) {
        // Shown at once; the window is built on with the query closed.
        handleEscapedFailure(std::current_exception());
    }
}

}  // namespace tf
