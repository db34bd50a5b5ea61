#pragma once
// Reads a plan as the server explains it (EXPLAIN (VERBOSE, FORMAT JSON)): whether it changes
// data, and whether each row it returns is one row of one table scanned once.

#include <optional>
#include <string>
#include <string_view>

namespace tf::ado::postgres {

struct PlanShape {
    bool modifiesData = false;
    // Set when the plan is one scan of one relation under nothing but sorting, limiting,
    // projecting and gathering: no join, grouping, aggregate, DISTINCT, set operation,
    // subquery or set-returning function.
    std::optional<std::string> schema;
    std::optional<std::string> relation;
};

PlanShape readPlan(std::string_view json);

}  // namespace tf::ado::postgres
