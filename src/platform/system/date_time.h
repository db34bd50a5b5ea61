#pragma once
// Calendar arithmetic for DateTime (days since 1899-12-30; the fraction is the time of day, and
// for days before that date the time counts the other way: -1.25 is 1899-12-29 06:00), and the
// ISO-8601 texts in which the database file keeps dates and times.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "variant.h"

namespace tf::dt {

struct Parts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

inline constexpr int kMinYear = 1;
inline constexpr int kMaxYear = 9999;

bool validDate(int year, int month, int day);
bool validTime(int hour, int minute, int second, int millisecond);

inline constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1899-12-30 of a valid date.
std::int64_t dateSerial(int year, int month, int day);
// Milliseconds since midnight of a valid time of day.
std::int64_t millisecondsOfDay(int hour, int minute, int second, int millisecond);
// The value of a day serial and a time of day in milliseconds since its midnight.
DateTime dateTimeOf(std::int64_t serial, std::int64_t msOfDay);

// nullopt when a part is out of range.
std::optional<DateTime> encode(const Parts& parts);
// The parts, rounded to the millisecond; nullopt for a value outside years 1 to 9999.
std::optional<Parts> decode(DateTime value);

// Keeps only the date, or only the time of day (on 1899-12-30).
DateTime datePart(DateTime value);
DateTime timePart(DateTime value);

// A year written with one or two digits: 00-29 -> 2000-2029, 30-99 -> 1930-1999.
int expandTwoDigitYear(int year);

int currentYear();

enum class IsoForm { DateTime, Date, Time };
// "YYYY-MM-DD HH:MM:SS", ".fff" added only when the milliseconds are not zero.
std::string isoText(const Parts& parts, IsoForm form);

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (also with "T" and a trailing "Z" or an
// offset such as "+HH:MM" or "-HH", which is ignored) and "HH:MM[:SS[.fff]]" (a time on
// 1899-12-30).
std::optional<DateTime> parseIso(std::string_view text);

// A number as SQLite's date functions read it: 0 to 5373484.5 is a Julian day number, any other
// a count of seconds since 1970-01-01 (Unix time). nullopt outside years 1 to 9999.
std::optional<DateTime> fromSqliteNumber(double number);

}  // namespace tf::dt
