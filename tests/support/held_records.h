#pragma once
// Records held whole and stored as one, handed to the dataset one at a time as it asks for them,
// as a paste hands over its rows.

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/dataset.h"

namespace tf::test {

using HeldRecord = std::vector<std::optional<Variant>>;  // a value by field number, or none

// `beforeRow` hears each record's index as the dataset asks for it; what it throws stops the
// store.
inline void storeHeld(TDataSet& ds, std::size_t at, TDataSet::Placing placing,
                      std::vector<HeldRecord> records,
                      const std::function<void(std::size_t)>& beforeRow = nullptr) {
    ds.storeRecords(at, placing, records.size(),
                    [&](std::size_t r, std::vector<std::optional<Variant>>& values) {
                        if (beforeRow)
                            beforeRow(r);
                        for (std::size_t f = 0; f < records[r].size(); ++f)
                            if (records[r][f])
                                values[f] = std::move(records[r][f]);
                    });
}

}  // namespace tf::test
