#include "date_tokens.h"

#include "locale_text.h"

namespace tf::dt {
namespace {

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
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
        if (isSpace(c)) {
            space = true;
            ++i;
            continue;
        }
        std::size_t start = i;
        Token t{Token::Kind::Mark, {}, 0, space};
        if (isDigit(c)) {
            t.kind = Token::Kind::Number;
            while (i < text.size() && isDigit(static_cast<unsigned char>(text[i]))) {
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

bool sameWord(std::string_view word, std::string_view name) {
    return !name.empty() && sameTextIgnoringCase(word, name);
}

}  // namespace tf::dt
