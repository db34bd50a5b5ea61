#pragma once
// Typed and shown dates and times under the user's settings (LC_TIME): the short date format's
// order and separators, the time format's separators, the AM and PM designators.

#include <optional>
#include <string>
#include <string_view>

#include "variant.h"

namespace tf::locale {

// A date alone: two or three numbers in the user's order with the user's separators ("3/15/2024",
// "15.03.2024", "2024年03月15日"); a year first with three or four digits also reads
// ("2024-03-15"). Without a year, the current year.
std::optional<DateTime> parseDate(std::string_view text);
// A time alone, on 1899-12-30: hours, minutes, optional seconds and milliseconds (".fff" right
// after the seconds, also before a closing "秒"), an optional AM or PM designator (the user's or
// the English one).
std::optional<DateTime> parseTime(std::string_view text);
// A date optionally followed by a time, or a time alone.
std::optional<DateTime> parseDateTime(std::string_view text);

// The short date; the long time; both, with the time left out at midnight. Empty for a value
// outside years 1 to 9999.
std::string dateText(DateTime value);
std::string timeText(DateTime value);
std::string dateTimeText(DateTime value);
// The same for a cell editor: ".fff" follows the seconds when there are milliseconds, so that
// the text reads back as the same value.
std::string timeEditText(DateTime value);
std::string dateTimeEditText(DateTime value);

}  // namespace tf::locale
