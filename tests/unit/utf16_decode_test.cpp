// UTF-8 to UTF-16, as every text on its way to the window goes: whole characters across, each
// malformed sequence one replacement character, and never more units than bytes (the window's
// texts are decoded straight into a buffer of that size).
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/system/codepage.h"

namespace tf::codepage {
namespace {

TEST(Utf16Decode, WholeCharactersAcrossAndEachMalformedSequenceReplacedOnce) {
    struct Case {
        const char* what;
        std::string_view utf8;
        std::u16string_view utf16;
    };
    const Case cases[] = {
        {"nothing", "", u""},
        {"ASCII", "ab\tc\n", u"ab\tc\n"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes", "\xE8\xB3\x87\xE6\x96\x99", u"\u8CC7\u6599"},
        {"four bytes: a surrogate pair", "x\xF0\x9F\x98\x80y", u"x\xD83D\xDE00y"},
        {"a byte that starts nothing", "a\xFF" "b", u"a\uFFFDb"},
        {"a lone continuation byte", "\x80z", u"\uFFFDz"},
        {"a sequence cut at the end", "a\xE8\xB3", u"a\uFFFD"},
        {"a sequence cut by ASCII", "\xE8\xB3z", u"\uFFFDz"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"an overlong form", "\xC0\xAF.", u"\uFFFD."},
        {"ASCII after a long run of others", "\xC3\xA9\xC3\xA9 ok", u"\u00E9\u00E9 ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
        // Exactly as many units as bytes are room enough (ASan sees a write past them).
        const auto room = std::make_unique<char16_t[]>(c.utf8.size());
        const std::size_t written = decodeUtf8Into(c.utf8, room.get());
        ASSERT_LE(written, c.utf8.size());
        EXPECT_EQ(std::u16string_view(room.get(), written), c.utf16);
    }
}

}  // namespace
}  // namespace tf::codepage
