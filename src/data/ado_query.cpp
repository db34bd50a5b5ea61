#include "ado_query.h"

#include "platform/system/codepage.h"
#include "platform/system/escape.h"
#include "platform/system/exception.h"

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

bool TADOQuery::setStoredProperty(std::string_view name, const StoredValue& value) {
    if (name == "Active") {
        if (auto b = std::get_if<bool>(&value)) {
            // Only remembered: the query opens in its completion step.
            activeStored_ = *b;
            return true;
        }
        return false;
    }
    if (name == "ConnectionString") {
        if (auto s = std::get_if<std::string>(&value)) {
            setConnectionString(*s);
            return true;
        }
        return false;
    }
    if (name == "CursorType") {
        auto id = std::get_if<StoredIdent>(&value);
        if (!id)
            return false;
        static const std::pair<const char*, ado::CursorType> kTypes[] = {
            {"ctUnspecified", ado::CursorType::ForwardOnly},
            {"ctOpenForwardOnly", ado::CursorType::ForwardOnly},
            {"ctKeyset", ado::CursorType::Keyset},
            {"ctDynamic", ado::CursorType::Dynamic},
            {"ctStatic", ado::CursorType::Static},
        };
        for (const auto& [n, t] : kTypes)
            if (id->name == n) {
                setCursorType(t);
                return true;
            }
        return false;
    }
    if (name == "Parameters")
        return std::holds_alternative<StoredCollection>(value);
    if (name == "SQL.Strings") {
        if (auto lines = std::get_if<StoredStrings>(&value)) {
            setSql(lines->lines);
            return true;
        }
        return false;
    }
    return TCustomADODataSet::setStoredProperty(name, value);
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
