#pragma once
// Numbers as the user reads them: the general format of messages and of the grid.

#include <cstdint>
#include <string>

namespace tf {

// Up to 15 significant digits; fixed notation unless the exponent is below -4 or 15 and above,
// then "1.5E20" / "1E-5". The decimal separator is the user's. So 2147483647 -> "2147483647",
// 70000 -> "70000", -32768 -> "-32768", 1.5 -> "1.5" or "1,5". This is the "%g" of messages.
std::string formatGeneral(double value);

// The same layout with as many significant digits as reading the text back needs to give the
// same double (at most 17): 0.1 + 0.2 -> "0.30000000000000004" where formatGeneral says "0.3".
std::string formatExact(double value);

// A fixed-point value of `scale` decimals, exactly, without trailing zeros, with the user's
// decimal separator: 123456 at scale 4 -> "12.3456" or "12,3456".
std::string formatScaled(std::int64_t scaled, int scale);

}  // namespace tf
