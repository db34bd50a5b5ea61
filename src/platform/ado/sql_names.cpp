/*
 * Quotes SQL identifiers and throws the refusals of stores; both refusals carry the same code, so
 * callers tell them apart by exception type.
 */
#include "sql_names.h"

#include "platform/system/exception.h"

namespace tf::ado {

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // The quote goes in twice: a"b comes out as "a""b".
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

void rowChangedElsewhere(const char* what) {
    throw ERowChangedElsewhere(
        std::string("The row was changed or deleted by another program after it "
                    "was read; nothing was ") +
            what,
        kRowNotStoredCode);
}

void newRowNotStored() {
    throw EOleException("The new row was not stored", kRowNotStoredCode);
}

}  // namespace tf::ado
