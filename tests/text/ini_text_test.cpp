// The INI text of the settings file: one key read or set, every other line of the file as it
// was, in its own line ends. (That values are written byte for byte as Qt's settings write
// them is checked against Qt itself, with the settings file's tests.)
#include "text/ini_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorn {
namespace {

TEST(IniText, OtherLinesStayAsTheyWere)
{
    const std::string before =
        "; kept as it is\r\n[General]\r\nsize=3\r\n\r\n[folders]\r\nchart=/c\r\ntable=/old\r\n"
        "\r\n[other]\r\nx=\"a,b\"\r\nlist=a, b";
    // A value replaced in its line; a key added at its section's end; a new section at the end.
    EXPECT_EQ(
        ini::withValue(before, "folders", "table", "/new"),
        "; kept as it is\r\n[General]\r\nsize=3\r\n\r\n[folders]\r\nchart=/c\r\ntable=/new\r\n"
        "\r\n[other]\r\nx=\"a,b\"\r\nlist=a, b");
    EXPECT_EQ(
        ini::withValue(before, "other", "y", "1"),
        "; kept as it is\r\n[General]\r\nsize=3\r\n\r\n[folders]\r\nchart=/c\r\ntable=/old\r\n"
        "\r\n[other]\r\nx=\"a,b\"\r\nlist=a, b\ny=1\n");
    EXPECT_EQ(ini::withValue(before, "new", "k", "v"), before + "\n\n[new]\nk=v\n");
    EXPECT_EQ(ini::withValue("", "General", "k", "v"), "[General]\nk=v\n");
    EXPECT_EQ(ini::value(before, "General", "size"), std::optional<std::string>("3"));
    EXPECT_EQ(ini::value(before, "other", "x"), std::optional<std::string>("a,b"));
    // A list is no text, nor is a key of another section.
    EXPECT_EQ(ini::value(before, "other", "list"), std::nullopt);
    EXPECT_EQ(ini::value(before, "folders", "size"), std::nullopt);
}

TEST(IniText, AddedLinesStartALineOfTheirOwn)
{
    // A last line that ends in nothing or in a CR alone (a file cut short, or edited by hand)
    // gets its LF, else the added line would read as the end of that line's value.
    for (const std::string last : {"", "\r"}) {
        const std::string before = "[folders]\r\ntable=/old" + last;
        EXPECT_EQ(ini::withValue(before, "folders", "chart", "/c"),
                  "[folders]\r\ntable=/old" + last + "\nchart=/c\n");
        EXPECT_EQ(ini::withValue(before, "other", "k", "v"),
                  "[folders]\r\ntable=/old" + last + "\n\n[other]\nk=v\n");
    }
}

}  // namespace
}  // namespace vorn
