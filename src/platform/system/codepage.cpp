/*
 * Converts text between the program's current code page, UTF-8 and UTF-16. The code page is one
 * name shared by the whole process, taken from the locale by initFromLocale and replaced for a
 * while by ScopedCodePage; it has no lock. Conversions to and from the code page go through iconv,
 * or return the bytes as they are when it is UTF-8 already; those between UTF-8 and UTF-16 are
 * done by hand. UTF-8 is the hub: the code page and UTF-16 meet only through it. Most conversions
 * replace what they cannot convert, while decodeUtf8UpTo3Bytes rejects the whole text.
 */
#include "codepage.h"

#include <iconv.h>
#include <langinfo.h>
#include <cassert>
#include <cerrno>
#include <clocale>
#include <cstring>

namespace tf::codepage {
namespace {

std::string& current() {
    static std::string name = "UTF-8";
    return name;
}

bool isUtf8Name(std::string_view n) {
    return n == "UTF-8" || n == "utf-8" || n == "UTF8" || n == "utf8";
}

// Owned iconv descriptor.
class Converter {
public:
    // iconv_open reports failure as -1 cast to a pointer, not as null. Callers must check valid()
    // before run().
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; an input sequence that cannot be converted becomes `fallback` and is
    // skipped by `skip` bytes (the width of one character of the source encoding).
    std::string run(std::string_view in, std::string_view fallback,
                    std::size_t (*skip)(std::string_view)) {
        std::string out;
        out.reserve(in.size() * 2 + 8);
        // iconv takes a pointer to non-const input but only advances it; the text itself is not
        // written to.
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[256];
        // Each turn yields at most 256 bytes of output. E2BIG only means that the buffer is full,
        // and the next turn goes on from where src stopped; after other errors src points at the
        // sequence that failed.
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out.append(fallback);
                std::size_t n = skip(std::string_view(src, srcLeft));
                // A step of no bytes would never end.
                assert(n > 0 && n <= srcLeft);
                src += n;
                srcLeft -= n;
                // Puts the descriptor back into its initial state before the next character is
                // tried.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        // A call without input writes out what a stateful encoding needs to return to its initial
        // shift state; for other encodings it adds nothing.
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        return out;
    }

private:
    iconv_t cd_;
};

// The lead byte gives the width it promises, which is then cut at the first byte that does not
// continue it. E2 82 41 gives 2, so the "A" after the broken sequence survives. Non-empty text
// gives at least 1, which run() and decodeUtf8Into rely on to make progress.
std::size_t utf8CharWidth(std::string_view s) {
    if (s.empty())
        return 0;
    auto c = static_cast<unsigned char>(s[0]);
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Never step past a byte that does not continue the sequence.
    for (std::size_t i = 1; i < n; ++i)
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return i;
    return n;
}

// The width of a bad character in the code page is not known, so decoding starts again at the very
// next byte.
std::size_t oneByte(std::string_view s) {
    return s.empty() ? 0 : 1;
}

// Takes Unicode scalar values only, so callers replace lone surrogates first. U+20AC lands in the
// three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    assert(cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF));
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence of at most `maxLen` bytes; returns its length, 0 when malformed.
std::size_t decodeOne(std::string_view s, char32_t& cp, std::size_t maxLen) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    std::size_t n = 0;
    char32_t min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (n > maxLen || n > s.size())
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and
    // values past U+10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

void initFromLocale() {
    // With a null locale this only asks. The program must have set its locale before, or the
    // answer is "C" and UTF-8 is taken.
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    std::string locale = ctype ? ctype : "C";
    if (locale == "C" || locale == "POSIX") {
        current() = "UTF-8";
        return;
    }
    const char* cs = nl_langinfo(CODESET);
    current() = (cs && *cs) ? cs : "UTF-8";
    if (isUtf8Name(current()))
        current() = "UTF-8";
}

// The reference is to the live name, so what it shows changes with a ScopedCodePage; copy it to
// keep it.
const std::string& name() {
    return current();
}
bool isUtf8() {
    // Every spelling of UTF-8 is stored as "UTF-8", so this one comparison finds it.
    assert(!current().empty() && (current() == "UTF-8" || !isUtf8Name(current())));
    return current() == "UTF-8";
}
char defaultChar() {
    return '?';
}

std::string ansiFromUtf8(std::string_view utf8) {
    if (isUtf8())
        return std::string(utf8);
    Converter c(current().c_str(), "UTF-8");
    if (!c.valid())
        return std::string(utf8);
    // A character the code page lacks is skipped whole and gives one "?", not one for each of its
    // bytes.
    return c.run(utf8, std::string(1, defaultChar()), utf8CharWidth);
}

std::string utf8FromAnsi(std::string_view ansi) {
    if (isUtf8())
        return std::string(ansi);
    Converter c("UTF-8", current().c_str());
    if (!c.valid())
        return std::string(ansi);
    // The fallback is U+FFFD written in UTF-8.
    return c.run(ansi, "\xEF\xBF\xBD", oneByte);
}

// `out` must have room for s.size() units, and that is enough: one to three bytes give one unit,
// four give two, and a malformed sequence of at least one byte gives one. No terminator is
// written.
std::size_t decodeUtf8Into(std::string_view s, char16_t* out) {
    char16_t* const start = out;
    while (!s.empty()) {
        // Runs of ASCII, most of most texts, go across a unit a byte.
        std::size_t ascii = 0;
        while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80)
            *out++ = static_cast<char16_t>(s[ascii++]);
        s.remove_prefix(ascii);
        if (s.empty())
            break;
        char32_t cp = 0;
        std::size_t n = decodeOne(s, cp, 4);
        if (n == 0) {
            cp = 0xFFFD;
            n = utf8CharWidth(s);
        }
        assert(cp <= 0x10FFFF);
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give D83D and its lower ten,
            // 0x200, give DE00.
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(cp);
        }
        s.remove_prefix(n);
    }
    return static_cast<std::size_t>(out - start);
}

std::u16string utf16FromUtf8(std::string_view s) {
    // Sized for the worst case, a unit for each byte, then cut to what was written.
    std::u16string out(s.size(), u'\0');
    out.resize(decodeUtf8Into(s, out.data()));
    return out;
}

std::string utf8FromUtf16(std::u16string_view s) {
    std::string out;
    // Enough for any text: a single unit takes at most three bytes, and a surrogate pair four for
    // its two units.
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of i passes the
            // second half of the pair.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner cannot be written in UTF-8 and becomes U+FFFD.
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::u16string utf16FromAnsi(std::string_view ansi) {
    return isUtf8() ? utf16FromUtf8(ansi) : utf16FromUtf8(utf8FromAnsi(ansi));
}
std::string ansiFromUtf16(std::u16string_view utf16) {
    return ansiFromUtf8(utf8FromUtf16(utf16));
}

std::u16string decodeUtf8UpTo3Bytes(std::string_view s) {
    std::u16string out;
    while (!s.empty()) {
        char32_t cp = 0;
        std::size_t n = decodeOne(s, cp, 3);
        // One malformed or four-byte sequence discards everything decoded so far, so an empty
        // result comes from refused text as well as from empty text.
        if (n == 0)
            return {};
        assert(cp <= 0xFFFF);  // three bytes at the most
        out.push_back(static_cast<char16_t>(cp));
        s.remove_prefix(n);
    }
    return out;
}

std::size_t wholeUtf8Prefix(std::string_view utf8, std::size_t maxBytes) {
    if (utf8.size() <= maxBytes)
        return utf8.size();
    // The text is longer than maxBytes here, so the byte at `end` exists. For "a" and a three-byte
    // character cut at 3, `end` goes from 3 to 1 and only the "a" is kept.
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    assert(end <= maxBytes);
    return end;
}

std::size_t wholeCharPrefix(std::string_view ansi, std::size_t maxBytes) {
    if (ansi.size() <= maxBytes)
        return ansi.size();
    if (isUtf8())
        return wholeUtf8Prefix(ansi, maxBytes);
    // Other multi-byte sets: walk whole characters under the locale's rules.
    std::mbstate_t state{};
    std::size_t pos = 0;
    while (pos < maxBytes) {
        std::size_t n = std::mbrlen(ansi.data() + pos, ansi.size() - pos, &state);
        // A null byte (0) and the error values of mbrlen count as one byte, so the walk always
        // advances.
        if (n == 0 || n > ansi.size() - pos)
            n = 1;
        // With two-byte characters and a limit of 3, the walk stops at 2 rather than split the
        // second one.
        if (pos + n > maxBytes)
            break;
        pos += n;
    }
    assert(pos <= maxBytes);
    return pos;
}

// The old name is saved before the new one replaces it. Nested scopes must end in reverse order,
// or an outer name is restored too early.
ScopedCodePage::ScopedCodePage(std::string name) : saved_(current()) {
    assert(!name.empty());
    // Spellings of UTF-8 are stored as one, as isUtf8 requires.
    current() = isUtf8Name(name) ? "UTF-8" : std::move(name);
}

ScopedCodePage::~ScopedCodePage() {
    current() = saved_;
}

}  // namespace tf::codepage
