/*
 * Holds independent text helpers: finishing and cleaning messages, forming a title from a path,
 * trimming, reading hex digits and comparing without regard to case. ASCII folding leaves the
 * locale out; the title and the locale-aware comparison share one multi-byte lower-casing routine
 * that follows the current LC_CTYPE.
 */
#include "text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace tf {

// The test is on byte order, not on punctuation: "Done!" stays as it is because "!" sorts below
// ".", while "Why?" becomes "Why?.".
std::string withClosingPeriod(std::string message) {
    // Unsigned bytes: every byte of a multi-byte character is above 0x2E, so it gains a period.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message.push_back('.');
    return message;
}

std::string oleErrorText(std::string_view description, std::int32_t code) {
    // "Failed. " followed by a line break is cut back to "Failed"; a text of only such characters
    // ends empty and falls through to the code.
    auto cut = [](unsigned char c) { return c <= ' ' || c == '.' || c == 0x7F; };
    while (!description.empty() && cut(static_cast<unsigned char>(description.back())))
        description.remove_suffix(1);
    if (!description.empty())
        return std::string(description);
    char buffer[32];
    // The cast shows a negative code as its 32-bit pattern: -2147467259 gives "OLE error
    // 80004005".
    std::snprintf(buffer, sizeof buffer, "OLE error %.8x", static_cast<std::uint32_t>(code));
    return buffer;
}

namespace {

// Lower-cases one multi-byte string under the current locale; bytes that do not decode stay.
std::string lowerLocale(std::string_view text) {
    std::string out;
    std::mbstate_t in{};
    std::mbstate_t outState{};
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        wchar_t wc = 0;
        std::size_t n = std::mbrtowc(&wc, p, left, &in);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            out.push_back(*p);
            in = std::mbstate_t{};
            ++p;
            --left;
            continue;
        }
        char buffer[MB_LEN_MAX];
        std::size_t m = std::wcrtomb(buffer, static_cast<wchar_t>(std::towlower(wc)), &outState);
        // A lower-case form that the locale's encoding cannot express leaves the original bytes in
        // place.
        if (m == static_cast<std::size_t>(-1))
            out.append(p, n);
        else
            out.append(buffer, m);
        p += n;
        left -= n;
    }
    return out;
}

}  // namespace

std::string applicationTitleFromPath(std::string_view path) {
    // The cut comes before the search for the slash, so in a longer path the name is taken from
    // what these 255 bytes hold.
    path = path.substr(0, 255);
    if (auto slash = path.find_last_of('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (auto dot = path.find('.'); dot != std::string_view::npos)
        path = path.substr(0, dot);
    if (path.empty())
        return {};
    // The first character keeps its case; it may span several bytes.
    std::mbstate_t state{};
    std::size_t first = std::mbrlen(path.data(), path.size(), &state);
    // mbrlen reports bad or incomplete sequences as huge values, above any path size, and a NUL as
    // 0; in each case one byte counts as the first character.
    if (first == 0 || first > path.size())
        first = 1;
    return std::string(path.substr(0, first)) + lowerLocale(path.substr(first));
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Bytes outside A to Z pass unchanged, so multi-byte characters match only when their bytes
    // are identical.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

}  // namespace tf

namespace tf {

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (equalsIgnoringAsciiCase(a, b))
        return true;
    return lowerLocale(a) == lowerLocale(b);
}

}  // namespace tf
