#pragma once
// Splits a date or time text into numbers, words and marks, and the rules both date readers
// apply to them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "locale_settings.h"

namespace tf::dt {

struct Token {
    enum class Kind { Number, Word, Mark };
    Kind kind;
    std::string text;  // as written
    int value = 0;     // Number: its value, saturated at 99999
    bool spaceBefore = false;

    bool is(Kind k) const { return kind == k; }
    std::size_t digits() const { return text.size(); }
    bool isOneOf(const std::vector<std::string>& texts) const;
};

// Numbers are runs of ASCII digits; words are runs of letters and other non-ASCII characters
// ("März", "PM", "年"); every other character is a one-character mark. Spaces only separate.
std::vector<Token> tokenize(std::string_view text);

// Compares a word with a name without regard to case, by the user's locale.
bool sameWord(std::string_view word, std::string_view name);

// The milliseconds that the digits after the seconds' point stand for: "25" is 250; digits past
// the third are dropped.
int millisecondsOf(std::string_view fractionDigits);

enum class Designator { None, AM, PM };
// The user's AM or PM designator, or the English one.
Designator designatorOf(const Token& t, const locale::DateSettings& settings);
// The hour on the 24-hour clock; nullopt when a designator follows an hour outside 1 to 12.
std::optional<int> hourOfDay(int hour, Designator designator);

}  // namespace tf::dt
