/*
 * Reads a date, a time or both from a text in one pass over its tokens, then builds the value from
 * what the pass collected. The pass sorts tokens into date numbers, a month's name, a time and a
 * designator, skips separators and weekday names, and refuses the text at the first token that
 * fits nowhere. What the numbers mean is settled after the pass, because a named month changes how
 * they are read. The date becomes a day serial and the time a count of milliseconds, and the two
 * are joined last.
 */
#include <array>
#include <string>
#include <vector>

#include "date_time.h"
#include "date_tokens.h"
#include "locale_settings.h"
#include "text_coercion.h"

namespace tf::coercion {
namespace {

using dt::Designator;
using dt::Token;
using Kind = Token::Kind;

constexpr std::array<const char*, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kEnglishDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};

// A month's name or its abbreviation, in the user's language or in English: 1 to 12, else 0.
int monthOf(const Token& t, const locale::DateSettings& s) {
    if (!t.is(Kind::Word))
        return 0;
    // The index ties the four spellings of a month together, and the first match wins. The English
    // abbreviation is cut from the full name: "Sep" matches here, "Sept" does so only if the
    // user's own settings spell it that way.
    for (std::size_t m = 0; m < 12; ++m) {
        std::string english = kEnglishMonths[m];
        if (dt::sameWord(t.text, s.monthNames[m]) ||
            dt::sameWord(t.text, s.monthAbbreviations[m]) || dt::sameWord(t.text, english) ||
            dt::sameWord(t.text, english.substr(0, 3)))
            return static_cast<int>(m) + 1;
    }
    // Zero counts as false in the caller's condition, so the token is then tried as a designator,
    // a weekday or a separator.
    return 0;
}

// Only tells whether the word is a weekday. Nothing compares it with the date, so "Monday 5 May
// 2024" is read although that day was a Sunday.
bool isDayName(const Token& t, const locale::DateSettings& s) {
    for (std::size_t d = 0; d < 7; ++d) {
        std::string english = kEnglishDays[d];
        if (dt::sameWord(t.text, s.dayNames[d]) || dt::sameWord(t.text, s.dayAbbreviations[d]) ||
            dt::sameWord(t.text, english) || dt::sameWord(t.text, english.substr(0, 3)))
            return true;
    }
    return false;
}

// True when a number cannot be a day or a month: "45" by its value, "007" by its three digits.
bool yearLike(const Token& t) {
    return t.digits() >= 3 || t.value > 31;
}

// The count of digits decides, not the value: "24" is expanded to a full year, while "0024" stays
// the year 24.
int yearOf(const Token& t) {
    return t.digits() <= 2 ? dt::expandTwoDigitYear(t.value) : t.value;
}

// The time as the token pass fills it. The parts are hour, minute and second in that order; count
// says how many were written, and those not written stay 0.
struct Time {
    bool present = false;
    int part[3] = {0, 0, 0};
    int count = 0;
    int millisecond = 0;
    Designator designator = Designator::None;
};

// The date of two or three numbers without a month's name: the user's order first, then the
// other orders, so that a date that only one order makes valid is still read.
std::optional<std::int64_t> numericDate(const std::vector<const Token*>& n,
                                        locale::DateOrder order) {
    using locale::DateOrder;
    // Validates before computing the serial, so an impossible combination gives nullopt and the
    // caller can try another order.
    auto attempt = [&](int y, int m, int d) -> std::optional<std::int64_t> {
        if (!dt::validDate(y, m, d))
            return std::nullopt;
        return dt::dateSerial(y, m, d);
    };
    if (n.size() == 3) {
        // A leading year leaves one reading, year, month, day; if that is invalid, no other order
        // is tried.
        if (yearLike(*n[0]))
            return attempt(yearOf(*n[0]), n[1]->value, n[2]->value);
        // The user's order comes first and is met again later in the list, where it just fails a
        // second time. "13/5/2024" under MDY fails as month 13, then DMY reads 13 May 2024.
        std::vector<DateOrder> orders = {order, DateOrder::MDY, DateOrder::DMY, DateOrder::YMD};
        for (DateOrder o : orders) {
            std::optional<std::int64_t> r;
            switch (o) {
                case DateOrder::MDY:
                    r = attempt(yearOf(*n[2]), n[0]->value, n[1]->value);
                    break;
                case DateOrder::DMY:
                    r = attempt(yearOf(*n[2]), n[1]->value, n[0]->value);
                    break;
                case DateOrder::YMD:
                    r = attempt(yearOf(*n[0]), n[1]->value, n[2]->value);
                    break;
            }
            if (r)
                return r;
        }
        return std::nullopt;
    }
    // Two numbers: a month and a year, or a day and a month of this year.
    if (yearLike(*n[0]))
        return attempt(yearOf(*n[0]), n[1]->value, 1);
    // A month and a year stand for the first of that month: "5/2024" is 1 May 2024.
    if (yearLike(*n[1]))
        return attempt(yearOf(*n[1]), n[0]->value, 1);
    int year = dt::currentYear();
    // YMD counts as month first here. With DMY, "5/13" fails as month 13 and is then read the
    // other way round, as 13 May.
    bool dayFirst = order == DateOrder::DMY;
    if (auto r = dayFirst ? attempt(year, n[1]->value, n[0]->value)
                          : attempt(year, n[0]->value, n[1]->value))
        return r;
    return dayFirst ? attempt(year, n[0]->value, n[1]->value)
                    : attempt(year, n[1]->value, n[0]->value);
}

// The date of a named month with one or two numbers. No number, or more than two, gives nullopt,
// so a month's name alone is not a date.
std::optional<std::int64_t> namedMonthDate(const std::vector<const Token*>& n, int month) {
    int year = dt::currentYear();
    int day = 1;
    // One number is a year or a day: "May 2024" is 1 May 2024, "May 5" is 5 May of the current
    // year.
    if (n.size() == 1) {
        if (yearLike(*n[0]))
            year = yearOf(*n[0]);
        else
            day = n[0]->value;
    } else if (n.size() == 2) {
        // The year is taken as the second number unless only the first looks like one: "5 May 24"
        // has day 5, "2024 May 5" has its year in front.
        bool yearFirst = yearLike(*n[0]) && !yearLike(*n[1]);
        year = yearOf(*n[yearFirst ? 0 : 1]);
        day = n[yearFirst ? 1 : 0]->value;
    } else {
        return std::nullopt;
    }
    if (!dt::validDate(year, month, day))
        return std::nullopt;
    return dt::dateSerial(year, month, day);
}

}  // namespace

std::optional<DateTime> dateFromText(std::string_view text) {
    const locale::DateSettings& s = locale::dateSettings();
    std::vector<Token> tokens = dt::tokenize(text);
    // Points into tokens, which therefore must not change while these pointers are in use.
    std::vector<const Token*> numbers;
    int month = 0;
    Time time;
    const std::size_t n = tokens.size();
    // The index is checked first, so looking ahead past the last token answers false.
    auto isTimeSeparator = [&](std::size_t i) {
        return i < n && tokens[i].isOneOf(s.timeLiterals);
    };
    auto isNumber = [&](std::size_t i) { return i < n && tokens[i].is(Kind::Number); };

    // The header does not advance i: each path through the body must do so itself or return, or
    // the loop would not end.
    for (std::size_t i = 0; i < n;) {
        const Token& t = tokens[i];
        if (t.is(Kind::Number)) {
            // A number opens a time when a separator and another number follow, as in "3:20", or a
            // designator follows directly, as in "3 PM". The designator is left for a later round
            // to record.
            bool startsTime = (isTimeSeparator(i + 1) && isNumber(i + 2)) ||
                              (i + 1 < n && dt::designatorOf(tokens[i + 1], s) != Designator::None);
            if (startsTime && !time.present) {
                time.present = true;
                time.part[time.count++] = t.value;
                ++i;
                while (time.count < 3 && isTimeSeparator(i) && isNumber(i + 1) &&
                       tokens[i + 1].digits() <= 2) {
                    time.part[time.count++] = tokens[i + 1].value;
                    i += 2;
                }
                // A fraction is accepted only after the seconds, as in "10:20:30.5"; elsewhere a
                // point is a date separator.
                if (time.count == 3 && i + 1 < n && tokens[i].text == "." && isNumber(i + 1)) {
                    time.millisecond = dt::millisecondsOf(tokens[i + 1].text);
                    i += 2;
                }
                // A trailing ":" is not skipped: the main loop meets it next and refuses it unless
                // it is a date literal.
                if (isTimeSeparator(i) && tokens[i].text != ":")
                    ++i;  // a closing literal, such as "秒"
                continue;
            }
            // Refuses run-together dates such as "20240501" and a fourth date part, counting a
            // named month as one.
            if (t.digits() > 4 || numbers.size() + (month ? 1 : 0) >= 3)
                return std::nullopt;
            numbers.push_back(&t);
        } else if (int m = monthOf(t, s)) {
            if (month)
                return std::nullopt;
            month = m;
        } else if (Designator d = dt::designatorOf(t, s); d != Designator::None) {
            if (time.designator != Designator::None)
                return std::nullopt;
            time.designator = d;
        } else if (t.is(Kind::Word) &&
                   (isDayName(t, s) || dt::sameWord(t.text, "T") || t.isOneOf(s.dateLiterals))) {
            // Weekday names carry nothing; "T" joins an ISO date and time.
        } else if (t.is(Kind::Mark) && (t.text == "/" || t.text == "-" || t.text == "." ||
                                        t.text == "," || t.isOneOf(s.dateLiterals))) {
            // Separators between the parts of a date.
        } else {
            return std::nullopt;
        }
        ++i;
    }

    if (time.designator != Designator::None && !time.present)
        return std::nullopt;
    // Needed besides the check in the loop, since a month's name may come after three numbers: "1
    // 2 3 May" gets this far.
    if (numbers.size() + (month ? 1 : 0) > 3)
        return std::nullopt;
    // Serial 0 is 1899-12-30, the day a time alone falls on.
    std::int64_t serial = 0;
    if (month) {
        auto d = namedMonthDate(numbers, month);
        if (!d)
            return std::nullopt;
        serial = *d;
    } else if (numbers.size() >= 2) {
        auto d = numericDate(numbers, s.order);
        if (!d)
            return std::nullopt;
        serial = *d;
    } else if (!numbers.empty() || !time.present) {
        return std::nullopt;
    }

    std::int64_t ms = 0;
    if (time.present) {
        // One number is an hour only with a designator: "3 PM".
        if (time.designator == Designator::None && time.count < 2)
            return std::nullopt;
        // The hour is converted by its designator before validation, and either step may refuse
        // it. Minutes and seconds not written are 0, so "3 PM" is 3:00:00 in the afternoon.
        std::optional<int> hour = dt::hourOfDay(time.part[0], time.designator);
        if (!hour || !dt::validTime(*hour, time.part[1], time.part[2], time.millisecond))
            return std::nullopt;
        ms = dt::millisecondsOfDay(*hour, time.part[1], time.part[2], time.millisecond);
    }
    return dt::dateTimeOf(serial, ms);
}

}  // namespace tf::coercion
