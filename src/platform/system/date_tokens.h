#pragma once
// Splits a date or time text into numbers, words and marks, for the two date readers.

#include <string>
#include <string_view>
#include <vector>

namespace tf::dt {

struct Token {
    enum class Kind { Number, Word, Mark };
    Kind kind;
    std::string text;  // as written
    int value = 0;     // Number: its value, saturated at 99999
    bool spaceBefore = false;

    bool is(Kind k) const { return kind == k; }
    std::size_t digits() const { return text.size(); }
};

// Numbers are runs of ASCII digits; words are runs of letters and other non-ASCII characters
// ("März", "PM", "年"); every other character is a one-character mark. Spaces only separate.
std::vector<Token> tokenize(std::string_view text);

// Compares a word with a name without regard to case, by the user's locale.
bool sameWord(std::string_view word, std::string_view name);

}  // namespace tf::dt
