/*
 * Lower-cases multi-byte text character by character through wide characters, under the current
 * LC_CTYPE. The comparison tries plain ASCII folding first and converts both texts only when that
 * finds a difference.
 */
#include "locale_text.h"

#include <climits>
#include <cwchar>
#include <cwctype>

#include "ascii.h"

namespace tf {

std::string lowerInLocale(std::string_view text) {
    std::string out;
    std::mbstate_t in{};
    std::mbstate_t outState{};
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        wchar_t wc = 0;
        std::size_t n = std::mbrtowc(&wc, p, left, &in);
        // A NUL byte decodes with length 0, so it is copied here like an undecodable byte;
        // otherwise the loop would never advance.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            out.push_back(*p);
            in = std::mbstate_t{};
            ++p;
            --left;
            continue;
        }
        char buffer[MB_LEN_MAX];
        std::size_t m = std::wcrtomb(buffer, static_cast<wchar_t>(std::towlower(wc)), &outState);
        if (m == static_cast<std::size_t>(-1))
            out.append(p, n);
        else
            out.append(buffer, m);
        p += n;
        left -= n;
    }
    return out;
}

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (equalsIgnoringAsciiCase(a, b))
        return true;
    return lowerInLocale(a) == lowerInLocale(b);
}

}  // namespace tf
