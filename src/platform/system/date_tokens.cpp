/*
 * Cuts a date or time text into tokens in one pass from left to right, and holds the rules that
 * turn tokens into hours and milliseconds. Blanks give no token but set a flag on the next one.
 * The designator that designatorOf recognises is what hourOfDay needs to place an hour on the
 * 24-hour clock.
 */
#include "date_tokens.h"

#include <algorithm>
#include <cassert>

#include "ascii.h"
#include "locale_text.h"

namespace tf::dt {
namespace {

bool isWordByte(unsigned char c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    bool space = false;
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (isAsciiSpace(text[i])) {
            space = true;
            ++i;
            continue;
        }
        std::size_t start = i;
        Token t{Token::Kind::Mark, {}, 0, space};
        if (isAsciiDigit(text[i])) {
            t.kind = Token::Kind::Number;
            while (i < text.size() && isAsciiDigit(text[i])) {
                // Once the value reaches 99999 further digits go only into the text, so a run of
                // any length cannot overflow the int.
                if (t.value < 99999)
                    t.value = t.value * 10 + (text[i] - '0');
                ++i;
            }
        } else if (isWordByte(c)) {
            t.kind = Token::Kind::Word;
            while (i < text.size() && isWordByte(static_cast<unsigned char>(text[i])))
                ++i;
        } else {
            ++i;
        }
        t.text = std::string(text.substr(start, i - start));
        tokens.push_back(std::move(t));
        space = false;
    }
    return tokens;
}

bool Token::isOneOf(const std::vector<std::string>& texts) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool sameWord(std::string_view word, std::string_view name) {
    // An empty name matches nothing, so a locale without AM and PM texts falls through to the
    // English ones.
    return !name.empty() && sameTextIgnoringCase(word, name);
}

int millisecondsOf(std::string_view fractionDigits) {
    assert(std::all_of(fractionDigits.begin(), fractionDigits.end(), isAsciiDigit));
    int ms = 0;
    // Missing digits count as zeros, since the place decides the weight: "5" is 500, "05" is 50
    // and "1239" is 123.
    for (std::size_t i = 0; i < 3; ++i)
        ms = ms * 10 + (i < fractionDigits.size() ? fractionDigits[i] - '0' : 0);
    return ms;
}

Designator designatorOf(const Token& t, const locale::DateSettings& settings) {
    if (!t.is(Token::Kind::Word))
        return Designator::None;
    if (sameWord(t.text, settings.am) || sameWord(t.text, "AM"))
        return Designator::AM;
    if (sameWord(t.text, settings.pm) || sameWord(t.text, "PM"))
        return Designator::PM;
    return Designator::None;
}

std::optional<int> hourOfDay(int hour, Designator designator) {
    if (designator == Designator::None)
        return hour;
    if (hour < 1 || hour > 12)
        return std::nullopt;
    // Twelve counts as zero before the half day is added: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
    return hour % 12 + (designator == Designator::PM ? 12 : 0);
}

}  // namespace tf::dt
