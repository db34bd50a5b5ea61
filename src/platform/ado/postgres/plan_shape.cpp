#include "plan_shape.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tf::ado::postgres {
namespace {

// Nodes that read rows of a relation, one output row per table row.
constexpr std::array<std::string_view, 7> kScans{
    "Seq Scan", "Index Scan",     "Index Only Scan", "Bitmap Heap Scan",
    "Tid Scan", "Tid Range Scan", "Sample Scan"};
// Nodes that pass each row on at most once, unchanged in identity.
constexpr std::array<std::string_view, 9> kPassThrough{
    "Bitmap Index Scan", "BitmapAnd", "BitmapOr", "Sort",
    "Incremental Sort",  "Limit",     "Result",   "Gather",
    "Gather Merge"};

bool isOneOf(std::string_view value, const auto& list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Every string value of `key` in the JSON text, unescaped. The server escapes quotes inside
// strings, so the pattern `"key": "` matches keys only.
std::vector<std::string> valuesOf(std::string_view json, std::string_view key) {
    const std::string pattern = "\"" + std::string(key) + "\": \"";
    std::vector<std::string> values;
    for (std::size_t at = json.find(pattern); at != std::string_view::npos;
         at = json.find(pattern, at)) {
        at += pattern.size();
        std::string value;
        while (at < json.size() && json[at] != '"') {
            char c = json[at++];
            if (c == '\\' && at < json.size()) {
                char e = json[at++];
                // \uXXXX only stands for control characters here; keep them out of names.
                if (e == 'u') {
                    at = std::min(json.size(), at + 4);
                    e = '?';
                } else if (e == 'n') {
                    e = '\n';
                } else if (e == 't') {
                    e = '\t';
                }
                c = e;
            }
            value.push_back(c);
        }
        values.push_back(std::move(value));
    }
    return values;
}

}  // namespace

PlanShape readPlan(std::string_view json) {
    PlanShape shape;
    int scans = 0;
    bool plain = true;
    for (const std::string& node : valuesOf(json, "Node Type")) {
        if (node == "ModifyTable")
            shape.modifiesData = true;
        if (isOneOf(node, kScans))
            ++scans;
        else if (!isOneOf(node, kPassThrough))
            plain = false;
    }
    auto relations = valuesOf(json, "Relation Name");
    auto schemas = valuesOf(json, "Schema");
    if (plain && scans == 1 && relations.size() == 1 && schemas.size() == 1 &&
        !shape.modifiesData) {
        shape.relation = relations.front();
        shape.schema = schemas.front();
    }
    return shape;
}

}  // namespace tf::ado::postgres
