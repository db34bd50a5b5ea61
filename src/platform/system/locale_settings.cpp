/*
 * Reads the C library's numeric, monetary and time settings into plain structures and keeps them
 * in static caches. On each call, numberSettings and dateSettings compare the current locale names
 * with the ones last seen and read the settings again only when a name differs. Date and time
 * patterns are first expanded into simple directives, because the field order and the separator
 * texts are worked out from those. The returned references point at the caches, so their contents
 * change with the next call after a locale switch.
 */
#include "locale_settings.h"

#include <langinfo.h>
#include <clocale>
#include <initializer_list>

#include "ascii.h"

namespace tf::locale {
namespace {

const char* localeName(int category) {
    const char* name = std::setlocale(category, nullptr);
    return name ? name : "C";
}

// Remembers the locale names that a cached value was read under; checked without allocating,
// since conversions run once per value.
class LocaleKey {
public:
    explicit LocaleKey(std::initializer_list<int> categories) : categories_(categories) {}
    // True on the first call too, as no names are stored yet. Answering true also stores the new
    // names, so the caller must reload at once; a second call would report no change.
    bool changed() {
        bool differs = names_.size() != categories_.size();
        for (std::size_t i = 0; !differs && i < categories_.size(); ++i)
            differs = names_[i] != localeName(categories_[i]);
        if (differs) {
            names_.clear();
            for (int c : categories_)
                names_.emplace_back(localeName(c));
        }
        return differs;
    }

private:
    std::vector<int> categories_;
    std::vector<std::string> names_;
};

std::string trimmed(const char* text) {
    return std::string(trimBlanks(text ? text : ""));
}

// The literal texts of a pattern, each run between two directives trimmed of spaces.
std::vector<std::string> literalsOf(const std::string& pattern) {
    std::vector<std::string> out;
    std::string run;
    auto flush = [&] {
        std::string t = trimmed(run.c_str());
        if (!t.empty())
            out.push_back(t);
        run.clear();
    };
    // "%Y年%m月%d日" gives "年", "月" and "日"; "%%" starts a new run with a literal percent sign.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            flush();
            ++i;
            if (pattern[i] == '%')
                run.push_back('%');
        } else {
            run.push_back(pattern[i]);
        }
    }
    flush();
    return out;
}

DateOrder orderOf(const std::string& pattern) {
    // A field that is not found stays npos, which is larger than any position, so it counts as
    // last. In "%d.%m.%Y" the day is at 1 and the month at 4, giving DMY; in "%Y-%m-%d" the year
    // is at 1, the month at 4 and the day at 7, giving YMD.
    std::size_t day = std::string::npos;
    std::size_t month = std::string::npos;
    std::size_t year = std::string::npos;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        char c = pattern[++i];
        if ((c == 'd' || c == 'e') && day == std::string::npos)
            day = i;
        else if ((c == 'm' || c == 'b' || c == 'B' || c == 'h') && month == std::string::npos)
            month = i;
        else if ((c == 'Y' || c == 'y') && year == std::string::npos)
            year = i;
    }
    if (year < month && month < day)
        return DateOrder::YMD;
    if (day < month)
        return DateOrder::DMY;
    return DateOrder::MDY;
}

NumberSettings readNumbers() {
    const std::lconv* lc = std::localeconv();
    NumberSettings s;
    s.decimalSeparator = lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
    s.thousandsSeparator = lc->thousands_sep ? lc->thousands_sep : "";
    s.currencySymbol = trimmed(lc->currency_symbol);
    if (s.thousandsSeparator == s.decimalSeparator)
        s.thousandsSeparator.clear();
    return s;
}

DateSettings readDates() {
    DateSettings s;
    // Expanded before the loop below, which would not see the two-digit year inside "%D": that
    // becomes "%m/%d/%y" here and "%m/%d/%Y" there.
    std::string date = expandComposite(nl_langinfo(D_FMT));
    // A two-digit year would lose the century on the way back.
    for (std::size_t i = 0; i + 1 < date.size(); ++i)
        if (date[i] == '%' && date[++i] == 'y')
            date[i] = 'Y';
    s.shortDateFormat = date;
    s.order = orderOf(date);
    s.longTimeFormat = expandComposite(nl_langinfo(T_FMT));
    s.dateLiterals = literalsOf(date);
    s.timeLiterals = literalsOf(s.longTimeFormat);
    // Lets "10:30" be read even where the pattern has other separators, such as "時".
    s.timeLiterals.push_back(":");
    s.am = trimmed(nl_langinfo(AM_STR));
    s.pm = trimmed(nl_langinfo(PM_STR));
    for (int i = 0; i < 12; ++i) {
        s.monthNames[static_cast<std::size_t>(i)] =
            trimmed(nl_langinfo(static_cast<nl_item>(MON_1 + i)));
        s.monthAbbreviations[static_cast<std::size_t>(i)] =
            trimmed(nl_langinfo(static_cast<nl_item>(ABMON_1 + i)));
    }
    // DAY_1 is Sunday, so index 0 matches the weekday count used when a date is rendered.
    for (int i = 0; i < 7; ++i) {
        s.dayNames[static_cast<std::size_t>(i)] =
            trimmed(nl_langinfo(static_cast<nl_item>(DAY_1 + i)));
        s.dayAbbreviations[static_cast<std::size_t>(i)] =
            trimmed(nl_langinfo(static_cast<nl_item>(ABDAY_1 + i)));
    }
    return s;
}

}  // namespace

std::string expandComposite(const std::string& pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        char c = pattern[++i];
        switch (c) {
            case 'D':
                out += "%m/%d/%y";
                break;
            case 'F':
                out += "%Y-%m-%d";
                break;
            case 'T':
                out += "%H:%M:%S";
                break;
            case 'R':
                out += "%H:%M";
                break;
            case 'r': {
                // Empty in locales without a twelve-hour format, hence the fixed pattern.
                std::string ampm = nl_langinfo(T_FMT_AMPM);
                out += expandComposite(ampm.empty() ? "%I:%M:%S %p" : ampm);
                break;
            }
            case 'x':
                out += expandComposite(nl_langinfo(D_FMT));
                break;
            case 'X':
                out += expandComposite(nl_langinfo(T_FMT));
                break;
            default:
                // Simple directives, "%%" included, keep their percent sign, so the result is
                // still a pattern.
                out.push_back('%');
                out.push_back(c);
        }
    }
    return out;
}

const NumberSettings& numberSettings() {
    // Both categories are watched because the separators come from LC_NUMERIC and the currency
    // symbol from LC_MONETARY.
    static LocaleKey key{LC_NUMERIC, LC_MONETARY};
    static NumberSettings settings;
    if (key.changed())
        settings = readNumbers();
    return settings;
}

const DateSettings& dateSettings() {
    static LocaleKey key{LC_TIME};
    static DateSettings settings;
    if (key.changed())
        settings = readDates();
    return settings;
}

}  // namespace tf::locale
