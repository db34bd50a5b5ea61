#pragma once
// The pending record of a dataset in edit or insert, the one buffer of an edit: what kind of
// change it is, where it is, and the values assigned so far, in order of first assignment.
// The values read are the stored record at `record`, which nothing changes while the record is
// pending. Nothing here has reached the database.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/system/variant.h"

namespace tf {

struct PendingRecord {
    enum class Kind { Edit, Insert };

    Kind kind = Kind::Edit;
    std::size_t record = 0;  // the edited record, or the position the new one takes
    // New values by field number; set for each assigned field.
    std::vector<std::optional<Variant>> values;
    std::vector<std::size_t> assigned;  // field numbers, each once, in order of first assignment
    bool modified = false;

    PendingRecord(Kind k, std::size_t at, std::size_t fieldCount)
        : kind(k), record(at), values(fieldCount) {}
    // Empties it for another record of `k` at `at`; the slots stay, one per field.
    void restart(Kind k, std::size_t at) {
        kind = k;
        record = at;
        for (std::optional<Variant>& value : values)
            value.reset();
        assigned.clear();
        modified = false;
    }
    // Takes every value placed straight into `values` as assigned, in field order.
    void takeGiven() {
        assigned.clear();
        for (std::size_t f = 0; f < values.size(); ++f)
            if (values[f])
                assigned.push_back(f);
        modified = !assigned.empty();
    }

    void assign(std::size_t fieldNo, Variant value) {
        if (!values[fieldNo])
            assigned.push_back(fieldNo);
        values[fieldNo] = std::move(value);
        modified = true;
    }
};

}  // namespace tf
