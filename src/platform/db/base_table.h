#pragma once
// The table a dataset shows, by name: what a screen reader announces its grid by.

#include <string>

namespace tf {

class TDataSet;

// The one table all fields naming a table come from; empty if closed, none names one, or two.
std::string baseTableName(const TDataSet& dataSet);

}  // namespace tf
