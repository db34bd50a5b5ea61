#pragma once
// The user's number and date settings, read from the C library's current locale (LC_NUMERIC,
// LC_MONETARY, LC_TIME). Read again whenever the locale changes.

#include <array>
#include <string>
#include <vector>

namespace tf::locale {

struct NumberSettings {
    std::string decimalSeparator;    // "." or ","
    std::string thousandsSeparator;  // may be empty: no grouping
    std::string currencySymbol;      // may be empty
};

const NumberSettings& numberSettings();

enum class DateOrder { MDY, DMY, YMD };

struct DateSettings {
    DateOrder order = DateOrder::MDY;
    // strftime-style patterns; the short date always has a four-digit year, so that a shown date
    // reads back as the same date.
    std::string shortDateFormat;
    std::string longTimeFormat;
    // Texts that stand between or after the numbers of a date ("/", ".", "年", "月", "日") and of a
    // time (":", "時", "分", "秒").
    std::vector<std::string> dateLiterals;
    std::vector<std::string> timeLiterals;
    std::string am;  // may be empty: the locale has a 24-hour clock only
    std::string pm;
    std::array<std::string, 12> monthNames;
    std::array<std::string, 12> monthAbbreviations;
    std::array<std::string, 7> dayNames;
    std::array<std::string, 7> dayAbbreviations;
};

const DateSettings& dateSettings();

// Expands the composite directives %D %F %T %R %r %x %X into their parts.
std::string expandComposite(const std::string& pattern);

}  // namespace tf::locale
