/*
 * Converts between calendar parts, ISO texts, SQLite numbers and DateTime values. encode checks
 * the parts and joins a day serial with the milliseconds of the day; decode splits a value again
 * and refuses years out of range. Both rest on daysFromCivil and its inverse civilFromDays,
 * shifted by kEpoch. parseIso eats its text from the front, each helper cutting off what it has
 * read, so the helpers must run in the order of the text.
 */
#include "date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace tf::dt {
namespace {

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Days since 0000-03-01 of the proleptic Gregorian calendar; years start in March so that the
// leap day is the last day of a year.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yearOfEra = y - era * 400;
    // Months count from March as 0, and (153 * month + 2) / 5 gives the days before each: May is
    // 2, so 308 / 5 = 61, the days of March and April; January is 10, so 1532 / 5 = 306.
    std::int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Division truncates toward zero, so a negative day is shifted first to get the floor: day -1
    // falls in era -1 as its day 146096. decode can pass such days, as it checks the year only
    // afterwards.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t dayOfEra = z - era * 146097;
    // The terms take out the leap days before dividing by 365. The last day of an era gives
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be year 400, one too
    // many.
    std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t mp = (5 * dayOfYear + 2) / 153;
    d = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yearOfEra + era * 400 + (m <= 2 ? 1 : 0));
}

// dateSerial subtracts this and decode adds it back, which makes 1899-12-30 serial 0.
const std::int64_t kEpoch = daysFromCivil(1899, 12, 30);

// Reads exactly `width` digits.
bool digits(std::string_view& s, std::size_t width, int& out) {
    if (s.size() < width)
        return false;
    // On failure `s` is left whole, but `out` may hold part of a number, so a caller must not use
    // it then.
    out = 0;
    for (std::size_t i = 0; i < width; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    s.remove_prefix(width);
    return true;
}

bool literal(std::string_view& s, char c) {
    if (s.empty() || s.front() != c)
        return false;
    s.remove_prefix(1);
    return true;
}

// "HH:MM[:SS[.fff...]]"; extra fraction digits are rounded away.
bool isoTime(std::string_view& s, Parts& p) {
    // Only the shape is checked here; an hour such as 24 passes and is refused later by encode.
    if (!digits(s, 2, p.hour) || !literal(s, ':') || !digits(s, 2, p.minute))
        return false;
    if (literal(s, ':')) {
        if (!digits(s, 2, p.second))
            return false;
        if (literal(s, '.')) {
            double fraction = 0;
            double unit = 0.1;
            std::size_t n = 0;
            for (; n < s.size() && s[n] >= '0' && s[n] <= '9'; ++n, unit /= 10)
                fraction += (s[n] - '0') * unit;
            if (n == 0)
                return false;
            s.remove_prefix(n);
            p.millisecond = static_cast<int>(std::lround(fraction * 1000));
            // .9996 rounds to 1000, which validTime would refuse. It stays at 999 instead of
            // carrying into the seconds, minutes and perhaps the date.
            if (p.millisecond == 1000)
                p.millisecond = 999;
        }
    }
    return true;
}

// A zone suffix: "Z", or an offset "+HH", "+HHMM", "+HH:MM" or "+HH:MM:SS" (also with "-").
// The file keeps local times; the zone is dropped.
bool zone(std::string_view& s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (s.empty())
        return true;
    if (s == "Z" || s == "z")
        return true;
    if (s.front() != '+' && s.front() != '-')
        return false;
    s.remove_prefix(1);
    int part = 0;
    if (!digits(s, 2, part))
        return false;
    // Exactly two characters left after the hours can only be the minutes of "+HHMM"; the forms
    // with colons leave three or six.
    if (s.size() == 2)
        return digits(s, 2, part);
    for (int more = 0; more < 2 && literal(s, ':'); ++more)
        if (!digits(s, 2, part))
            return false;
    return s.empty();
}

}  // namespace

bool validDate(int year, int month, int day) {
    // The month must be tested before daysInMonth is called, since it indexes a table by month.
    return year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

bool validTime(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           millisecond >= 0 && millisecond < 1000;
}

std::int64_t dateSerial(int year, int month, int day) {
    return daysFromCivil(year, month, day) - kEpoch;
}

std::int64_t millisecondsOfDay(int hour, int minute, int second, int millisecond) {
    return ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
}

DateTime dateTimeOf(std::int64_t serial, std::int64_t msOfDay) {
    // Before 1899-12-30 the time of day counts away from zero as well.
    double time = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
    double days = static_cast<double>(serial);
    return DateTime{serial >= 0 ? days + time : days - time};
}

std::optional<DateTime> encode(const Parts& p) {
    if (!validDate(p.year, p.month, p.day) || !validTime(p.hour, p.minute, p.second, p.millisecond))
        return std::nullopt;
    return dateTimeOf(dateSerial(p.year, p.month, p.day),
                      millisecondsOfDay(p.hour, p.minute, p.second, p.millisecond));
}

std::optional<Parts> decode(DateTime value) {
    // A coarse bound that keeps the conversion to an integer in range; it lies beyond both ends of
    // the calendar, and the year test below draws the exact line.
    if (!std::isfinite(value.days) || std::fabs(value.days) > 4.0e6)
        return std::nullopt;
    double whole = std::trunc(value.days);
    auto serial = static_cast<std::int64_t>(whole);
    // The time of day is the distance from the whole day, whatever the sign: -1.25 gives serial -1
    // and 06:00. Between -1 and 0 the serial is 0, so -0.25 and 0.25 read alike.
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value.days - whole) * kMsPerDay));
    // Rounding can fill up the day: 1.9999999999 gives 86400000 ms, which becomes midnight of day
    // 2. The step is forward for negative serials too, as their time of day also runs forward.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++serial;
    }
    Parts p;
    civilFromDays(serial + kEpoch, p.year, p.month, p.day);
    if (p.year < kMinYear || p.year > kMaxYear)
        return std::nullopt;
    p.millisecond = static_cast<int>(ms % 1000);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.hour = static_cast<int>(ms / 3600000);
    return p;
}

DateTime datePart(DateTime value) {
    // Adding 0.0 turns a negative zero, as from -0.5, into plain zero.
    return DateTime{std::trunc(value.days) + 0.0};
}

DateTime timePart(DateTime value) {
    // The sign is dropped because a time alone belongs to day 0: -1.25 becomes 0.25, 06:00.
    return DateTime{std::fabs(value.days - std::trunc(value.days))};
}

int expandTwoDigitYear(int year) {
    // Meant for 0 to 99 only: a full year such as 1985 would become 3885.
    return year < 30 ? 2000 + year : 1900 + year;
}

int currentYear() {
    auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int>(std::chrono::year_month_day(today).year());
}

std::string isoText(const Parts& p, IsoForm form) {
    char buffer[40];
    std::string out;
    if (form != IsoForm::Time) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
        out = buffer;
    }
    if (form != IsoForm::Date) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", p.hour, p.minute, p.second);
        if (!out.empty())
            out.push_back(' ');
        out += buffer;
        if (p.millisecond != 0) {
            std::snprintf(buffer, sizeof buffer, ".%03d", p.millisecond);
            out += buffer;
        }
    }
    return out;
}

std::optional<DateTime> parseIso(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    Parts p;
    // A colon in third place marks a time alone, since a date has a digit there. The size test
    // comes first to keep s[2] within the text. The date parts keep their defaults, so "06:00"
    // becomes 0.25; no zone is accepted in this form.
    if (s.size() >= 5 && s[2] == ':') {
        if (!isoTime(s, p) || !s.empty())
            return std::nullopt;
        return encode(p);
    }
    if (!digits(s, 4, p.year) || !literal(s, '-') || !digits(s, 2, p.month) || !literal(s, '-') ||
        !digits(s, 2, p.day))
        return std::nullopt;
    if (!s.empty()) {
        if (!literal(s, ' ') && !literal(s, 'T') && !literal(s, 't'))
            return std::nullopt;
        if (!isoTime(s, p) || !zone(s))
            return std::nullopt;
    }
    return encode(p);
}

std::optional<DateTime> fromSqliteNumber(double number) {
    if (!std::isfinite(number))
        return std::nullopt;
    // Julian day 2415018.5 is 1899-12-30 00:00; Unix time 0 is day 25569.
    double days =
        number >= 0 && number <= 5373484.5 ? number - 2415018.5 : number / 86400.0 + 25569.0;
    // Below zero the fraction counts back: move whole days and the time of day apart.
    double serial = std::floor(days);
    // For Julian day 2415017.75 `days` is -0.75: the floor is -1 and the time 0.25, so the value
    // becomes -1.25, 1899-12-29 06:00.
    double time = days - serial;
    DateTime value{serial >= 0 ? serial + time : serial - time};
    // Used only as the range test; the value returned keeps its precision below the millisecond.
    if (!decode(value))
        return std::nullopt;
    return value;
}

}  // namespace tf::dt
