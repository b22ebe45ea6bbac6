// Repair of text from files and folders into valid UTF-8 without NUL.
#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Text, RepairCases)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string repaired;
    };
    for (const Case& c : {
             Case{"ASCII", "Water, Liquid", "Water, Liquid"},
             Case{"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                  "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
             Case{"Latin-1 byte", "Caf\xE9", "Caf" + kFffd},
             Case{"lone continuation", "a\x80z", "a" + kFffd + "z"},
             Case{"overlong slash", "\xC0\xAF", kFffd + kFffd},
             Case{"overlong three bytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
             Case{"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
             Case{"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
             Case{"truncated sequence counts once", "\xE2\x82z", kFffd + "z"},
             Case{"truncated at the end", "ab\xF0\x9F\x98", "ab" + kFffd},
             Case{"NUL", std::string("a\0b", 3), "a" + kFffd + "b"},
             Case{"FE and FF", "\xFE\xFF", kFffd + kFffd},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(repairedUtf8(c.bytes), c.repaired);
        // A repaired text is valid UTF-8 without NUL: repairing it again changes nothing.
        EXPECT_EQ(repairedUtf8(c.repaired), c.repaired);
    }
}

TEST(Utf8Text, CutsAfterCharactersNotBytes)
{
    EXPECT_EQ(repairedUtf8("abcdef", 4), "abcd");
    EXPECT_EQ(repairedUtf8("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(repairedUtf8("a\xFF\xFF\xFF", 3), "a" + kFffd + kFffd);
    EXPECT_EQ(repairedUtf8("abc", 0), "");
    EXPECT_EQ(repairedUtf8("ab", 59), "ab");
}

}  // namespace
}  // namespace vorn
