#pragma once
// The texts of failures as the error display and the data-access runtime show them.

#include <cstdint>
#include <string>
#include <string_view>

namespace tf {

// The error display's period rule: one "." is added when the last byte sorts after ".".
std::string withClosingPeriod(std::string message);

// A failure description as the data-access runtime reports it: trailing spaces, control
// characters and full stops cut; "OLE error %.8x" when nothing is left.
std::string oleErrorText(std::string_view description, std::int32_t code);

}  // namespace tf
