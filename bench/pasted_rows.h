#pragma once
// A paste of many rows as new records, the way the grid makes it once the clipboard's text is in
// hand: the tab-separated text read into cells, every cell converted by its field's text rule,
// the rows stored as one through the dataset, in one transaction. The rows are a text, a whole
// number and a number with decimals, for the columns ab, n and amount.
#include <optional>
#include <string>
#include <vector>

#include "data/ado_query.h"
#include "platform/system/cell_table_text.h"

namespace bench {

// What a spreadsheet copies for `rows` rows: "name 7", 7, 7.25 and so on.
inline std::string pastedText(int rows) {
    std::string t;
    for (int i = 0; i < rows; ++i)
        t += "name " + std::to_string(i) + '\t' + std::to_string(i) + '\t' + std::to_string(i) +
             ".25\n";
    return t;
}

// The rows added after the last record of `q`, each converted as it is sent.
inline void pasteAsNewRecords(tf::TADOQuery& q, const std::string& text) {
    const auto cells = tf::cell_table::parseTabSeparated(text);
    tf::TField* targets[] = {&q.fieldByName("ab"), &q.fieldByName("n"), &q.fieldByName("amount")};
    q.storeRecords(q.recordCount(), tf::TDataSet::Placing::Insert, cells.size(),
                   [&](std::size_t r, std::vector<std::optional<tf::Variant>>& values) {
                       for (std::size_t c = 0; c < 3; ++c)
                           values[targets[c]->fieldNo()] = targets[c]->textValue(cells[r][c]);
                   });
}

}  // namespace bench
