#pragma once
// The ANSI code page: the character set of the user's locale. Texts of the program are byte
// strings in it; the database speaks UTF-8 and the window definition stores UTF-8.

#include <string>
#include <string_view>

namespace tf::codepage {

// Reads the character set of the current LC_CTYPE locale (after setlocale(LC_ALL, "")).
// The C and POSIX locales count as UTF-8.
void initFromLocale();

// The character-set name in use, for example "UTF-8" or "BIG5".
const std::string& name();
bool isUtf8();

// Characters that the code page lacks become its default character.
char defaultChar();

std::string ansiFromUtf8(std::string_view utf8);
std::string utf8FromAnsi(std::string_view ansi);
std::u16string utf16FromAnsi(std::string_view ansi);
std::string ansiFromUtf16(std::u16string_view utf16);

// Whole-character helpers for UTF-8 and UTF-16.
std::u16string utf16FromUtf8(std::string_view utf8);
// The same into `out`, which has room for utf8.size() units (never more are needed); returns
// how many it wrote.
std::size_t decodeUtf8Into(std::string_view utf8, char16_t* out);
std::string utf8FromUtf16(std::u16string_view utf16);

// Decodes UTF-8 accepting sequences of one to three bytes only; malformed input gives "".
std::u16string decodeUtf8UpTo3Bytes(std::string_view utf8);

// The longest prefix of `ansi` no longer than `maxBytes` that ends on a whole character.
std::size_t wholeCharPrefix(std::string_view ansi, std::size_t maxBytes);
// The same for UTF-8 whatever the code page.
std::size_t wholeUtf8Prefix(std::string_view utf8, std::size_t maxBytes);

// Scoped override of the code page, for tests that need another character set.
class ScopedCodePage {
public:
    explicit ScopedCodePage(std::string name);
    ~ScopedCodePage();
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;

private:
    std::string saved_;
};

}  // namespace tf::codepage
