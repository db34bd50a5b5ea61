/*
 * Reads typed dates and times into DateTime values and writes such values back as text, following
 * the locale's LC_TIME patterns. For reading, a Reader splits the text into tokens and walks over
 * them with one position; its date and time steps either pass over what they understood or put the
 * position back, so a failed date can be retried as a time. The parse functions accept a text only
 * when no token is left over. For writing, a value is decoded into its parts and render fills in
 * the short date or long time pattern.
 */
#include "locale_date.h"

#include <cstdio>
#include <vector>

#include "date_time.h"
#include "date_tokens.h"
#include "locale_settings.h"

namespace tf::locale {
namespace {

using dt::Designator;
using dt::Token;
using Kind = Token::Kind;

// Reads tokens one after the other; a failed step leaves the position where it was.
class Reader {
public:
    // The settings are a reference to the shared cache, which is refilled in place after LC_TIME
    // changes, so a Reader serves one parse and is not kept.
    explicit Reader(std::string_view text)
        : tokens_(dt::tokenize(text)), settings_(locale::dateSettings()) {}

    bool atEnd() const { return pos_ == tokens_.size(); }
    void rewind() { pos_ = 0; }

    // The date's numbers (or a month's name), in the user's order: the date serial.
    bool date(std::int64_t& serial) {
        std::size_t start = pos_;
        // Pointers into tokens_ stay valid because that vector is filled in the constructor and
        // not changed afterwards.
        std::vector<const Token*> numbers;
        int monthByName = 0;
        auto parts = [&] { return numbers.size() + (monthByName ? 1u : 0u); };
        while (!atEnd()) {
            const Token& t = tokens_[pos_];
            if (t.is(Kind::Number) && t.digits() <= 4)
                numbers.push_back(&t);
            else if (int m = monthOf(t); m && !monthByName)
                monthByName = m;
            else
                break;
            ++pos_;
            if (parts() == 3 || atEnd())
                break;
            const Token& next = tokens_[pos_];
            // A separator is passed over here only when another part follows it, as both slashes
            // in "3/15/2024"; a last literal is left for the check after the loop.
            if (isDateLiteral(next, numbers) && pos_ + 1 < tokens_.size() &&
                startsPart(tokens_[pos_ + 1])) {
                ++pos_;
                continue;
            }
            // A month's name needs no separator: "15 März 2024", "15Mar2024".
            if (startsPart(next) && (monthOf(next) || monthOf(t)))
                continue;
            // Two numbers side by side end the date: in "3/15 10:30" the 10 is not taken as a year
            // but left for the time.
            break;
        }
        // A closing literal, such as "日".
        if (!atEnd() && parts() >= 2 && isDateLiteral(tokens_[pos_], numbers))
            ++pos_;
        if (assemble(numbers, monthByName, serial))
            return true;
        pos_ = start;
        return false;
    }

    // Hours, minutes, seconds, milliseconds and the designator: milliseconds of the day.
    bool time(std::int64_t& msOfDay) {
        std::size_t start = pos_;
        // Some locales write the designator before the hour, so it is looked for here and, when
        // not found, again after the numbers.
        Designator ampm = designator();
        int part[3] = {0, 0, 0};
        int count = 0;
        int ms = 0;
        bool hasMs = false;
        while (count < 3 && !atEnd() && tokens_[pos_].is(Kind::Number) &&
               tokens_[pos_].digits() <= 2) {
            part[count++] = tokens_[pos_++].value;
            if (count == 3 && !hasMs)
                hasMs = milliseconds(ms);  // "05.250", also before a closing "秒"
            if (atEnd() || !isTimeLiteral(tokens_[pos_]))
                break;
            if (pos_ + 1 < tokens_.size() && tokens_[pos_ + 1].is(Kind::Number) && count < 3) {
                ++pos_;
                continue;
            }
            ++pos_;  // a closing literal, such as "秒"
            break;
        }
        // A second try covers a fraction written after the closing literal, as in "10時30分05秒.250".
        if (count == 3 && !hasMs)
            milliseconds(ms);
        if (ampm == Designator::None)
            ampm = designator();
        std::optional<int> hour = dt::hourOfDay(part[0], ampm);
        // One number alone is no time unless a designator comes with it: "3 PM" passes, "3" does
        // not. Minutes and seconds that were not typed stay 0.
        bool ok = count >= 2 || (count == 1 && ampm != Designator::None);
        if (!ok || !hour || !dt::validTime(*hour, part[1], part[2], ms)) {
            pos_ = start;
            return false;
        }
        msOfDay = dt::millisecondsOfDay(*hour, part[1], part[2], ms);
        return true;
    }

private:
    // ".fff" after the seconds; digits past the third are dropped.
    bool milliseconds(int& ms) {
        // The point is fixed, whatever the locale's separators, and matches the one that render
        // writes for the edit texts.
        if (pos_ + 1 >= tokens_.size() || tokens_[pos_].text != "." ||
            !tokens_[pos_ + 1].is(Kind::Number))
            return false;
        ms = dt::millisecondsOf(tokens_[pos_ + 1].text);
        pos_ += 2;
        return true;
    }

    bool startsPart(const Token& t) const { return t.is(Kind::Number) || monthOf(t) != 0; }

    bool isDateLiteral(const Token& t, const std::vector<const Token*>& numbers) const {
        if (t.isOneOf(settings_.dateLiterals))
            return true;
        // The ISO order reads with its own separator in every locale.
        return t.text == "-" && !numbers.empty() && numbers.front()->digits() >= 3;
    }

    bool isTimeLiteral(const Token& t) const { return t.isOneOf(settings_.timeLiterals); }

    int monthOf(const Token& t) const {
        if (!t.is(Kind::Word))
            return 0;
        for (std::size_t m = 0; m < 12; ++m)
            if (dt::sameWord(t.text, settings_.monthNames[m]) ||
                dt::sameWord(t.text, settings_.monthAbbreviations[m]))
                return static_cast<int>(m) + 1;
        return 0;
    }

    // The designator at the position, passed over; None when the next token is none.
    Designator designator() {
        if (atEnd())
            return Designator::None;
        Designator which = dt::designatorOf(tokens_[pos_], settings_);
        if (which != Designator::None)
            ++pos_;
        return which;
    }

    // Gives each number its meaning by its place. The slots start as the locale's order and lose
    // the year when only two parts were read, and the month when it was named, so exactly one slot
    // per number remains. For "15 March 2024" under MDY, the slots m, d, y shrink to d, y, which
    // gives day 15 and year 2024.
    bool assemble(const std::vector<const Token*>& numbers, int monthByName,
                  std::int64_t& serial) const {
        std::size_t parts = numbers.size() + (monthByName ? 1 : 0);
        if (parts < 2)
            return false;
        int y = 0;
        int m = monthByName;
        int d = 0;
        bool hasYear = parts == 3;
        const Token* yearToken = nullptr;
        locale::DateOrder order = settings_.order;
        // Three or four leading digits are taken as the year, so "2024-03-15" reads the same
        // whatever the locale's order.
        if (hasYear && !monthByName && numbers[0]->digits() >= 3)
            order = locale::DateOrder::YMD;
        // The numbers other than a named month, in the order the format gives them.
        std::vector<char> slots;
        switch (order) {
            case locale::DateOrder::MDY:
                slots = {'m', 'd', 'y'};
                break;
            case locale::DateOrder::DMY:
                slots = {'d', 'm', 'y'};
                break;
            case locale::DateOrder::YMD:
                slots = {'y', 'm', 'd'};
                break;
        }
        if (!hasYear)
            std::erase(slots, 'y');
        if (monthByName)
            std::erase(slots, 'm');
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            switch (slots[i]) {
                case 'y':
                    y = numbers[i]->value, yearToken = numbers[i];
                    break;
                case 'm':
                    m = numbers[i]->value;
                    break;
                default:
                    d = numbers[i]->value;
            }
        }
        if (!hasYear)
            y = dt::currentYear();
        else if (yearToken->digits() <= 2)
            y = dt::expandTwoDigitYear(y);
        // Checked only now because the day's range depends on the final year: under MDY, "2/29"
        // without a year passes only when the current year is a leap year.
        if (!dt::validDate(y, m, d))
            return false;
        serial = dt::dateSerial(y, m, d);
        return true;
    }

    std::vector<Token> tokens_;
    const locale::DateSettings& settings_;
    std::size_t pos_ = 0;
};

std::string twoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

// Left means left out of the text; Shown adds ".fff", but only for a nonzero millisecond.
enum class Millis { Left, Shown };

// Expects a pattern that expandComposite has already treated, since composites such as %T fall to
// the default case and write nothing. The weekday index has Sunday as 0: serial 0 gives 13 % 7 =
// 6, Saturday, and serial 1 gives 14 % 7 = 0. Adding 13 keeps the sum positive for serials before
// 1899-12-30, whose remainder can be as low as -6.
std::string render(const std::string& pattern, const dt::Parts& p, Millis millis = Millis::Left) {
    const locale::DateSettings& s = locale::dateSettings();
    // 1899-12-30 was a Saturday; weekdays count from Sunday.
    auto weekday =
        static_cast<std::size_t>(((dt::dateSerial(p.year, p.month, p.day) % 7) + 13) % 7);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        switch (pattern[++i]) {
            case 'd':
                out += twoDigits(p.day);
                break;
            case 'e':
                out += std::to_string(p.day);
                break;
            case 'm':
                out += twoDigits(p.month);
                break;
            case 'Y': {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%04d", p.year);
                out += buffer;
                break;
            }
            case 'b':
            case 'h':
                out += s.monthAbbreviations[static_cast<std::size_t>(p.month - 1)];
                break;
            case 'B':
                out += s.monthNames[static_cast<std::size_t>(p.month - 1)];
                break;
            case 'a':
                out += s.dayAbbreviations[weekday];
                break;
            case 'A':
                out += s.dayNames[weekday];
                break;
            case 'H':
                out += twoDigits(p.hour);
                break;
            case 'I':
                out += twoDigits(p.hour % 12 == 0 ? 12 : p.hour % 12);
                break;
            case 'M':
                out += twoDigits(p.minute);
                break;
            case 'S':
                out += twoDigits(p.second);
                // Padded to three digits because the place counts: 7 ms is written ".007", while
                // ".7" would mean 700 ms.
                if (millis == Millis::Shown && p.millisecond) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, ".%03d", p.millisecond);
                    out += buffer;
                }
                break;
            case 'p':
                out += p.hour < 12 ? (s.am.empty() ? "AM" : s.am) : (s.pm.empty() ? "PM" : s.pm);
                break;
            case 'n':
            case 't':
                out.push_back(' ');
                break;
            case '%':
                out.push_back('%');
                break;
            default:
                break;  // zones and the rest have no place in a field's text
        }
    }
    // A dropped directive at the end of a pattern, such as the zone in "%H:%M:%S %Z", leaves its
    // space behind; it is cut here.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

}  // namespace

std::optional<DateTime> parseDate(std::string_view text) {
    Reader r(text);
    std::int64_t serial = 0;
    if (r.date(serial) && r.atEnd())
        return dt::dateTimeOf(serial, 0);
    return std::nullopt;
}

std::optional<DateTime> parseTime(std::string_view text) {
    Reader r(text);
    std::int64_t ms = 0;
    if (r.time(ms) && r.atEnd())
        return dt::dateTimeOf(0, ms);
    return std::nullopt;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    Reader r(text);
    std::int64_t serial = 0;
    std::int64_t ms = 0;
    // The date has the first claim. Where "." separates both dates and times, "10.11" is therefore
    // read as a day and a month. Once a date is read, an unreadable rest fails the whole text; it
    // is not tried again as a time.
    if (r.date(serial)) {
        if (r.atEnd())
            return dt::dateTimeOf(serial, 0);
        if (r.time(ms) && r.atEnd())
            return dt::dateTimeOf(serial, ms);
        return std::nullopt;
    }
    r.rewind();
    if (r.time(ms) && r.atEnd())
        return dt::dateTimeOf(0, ms);
    return std::nullopt;
}

std::string dateText(DateTime value) {
    auto p = dt::decode(value);
    return p ? render(locale::dateSettings().shortDateFormat, *p) : std::string();
}

namespace {

std::string timeText(DateTime value, Millis millis) {
    auto p = dt::decode(value);
    return p ? render(locale::dateSettings().longTimeFormat, *p, millis) : std::string();
}

std::string dateTimeText(DateTime value, Millis millis) {
    auto p = dt::decode(value);
    if (!p)
        return {};
    std::string out = render(locale::dateSettings().shortDateFormat, *p);
    // Milliseconds count in this test even when they are left out of the text, so a value 5 ms
    // past midnight still shows a time part.
    if (p->hour || p->minute || p->second || p->millisecond) {
        out.push_back(' ');
        out += render(locale::dateSettings().longTimeFormat, *p, millis);
    }
    return out;
}

}  // namespace

std::string timeText(DateTime value) {
    return timeText(value, Millis::Left);
}

std::string dateTimeText(DateTime value) {
    return dateTimeText(value, Millis::Left);
}

std::string timeEditText(DateTime value) {
    return timeText(value, Millis::Shown);
}

std::string dateTimeEditText(DateTime value) {
    return dateTimeText(value, Millis::Shown);
}

}  // namespace tf::locale
