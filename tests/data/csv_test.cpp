// The CSV writer and its reader: every awkward field comes back as it was written.
#include "data/csv.h"

#include "text/input_error.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(Csv, ReadsBackWhatItWrites)
{
    const std::vector<std::vector<std::string>> rows = {
        {"energy [MeV]", "name", "note"},
        {"150", "Water, Liquid", "say \"hi\""},
        {"#1", "", "two\nlines"},
        {"tab\there", "cr\rlf\r\n", " spaces "},
        {""},
        {"last", "", ""},
    };
    for (const char separator : {',', '\t'}) {
        SCOPED_TRACE(separator == ',' ? "csv" : "tsv");
        std::string text;
        appendCsvComment(text, "material: Water, Liquid");
        appendCsvComment(text, "a comment\nwith a line end");
        for (const std::vector<std::string>& row : rows) {
            appendCsvRow(text, row, separator);
        }
        const CsvContent content = readCsv(text, separator, "out.csv");
        EXPECT_EQ(content.comments, (std::vector<std::string>{"material: Water, Liquid",
                                                              "a comment with a line end"}));
        EXPECT_EQ(content.rows, rows);
    }
    // Fields that need nothing are written as they are.
    std::string plain;
    appendCsvRow(plain, {"1.5", "a b", "x"}, ',');
    EXPECT_EQ(plain, "1.5,a b,x\n");
}

TEST(Csv, ReadsOtherLineEndsAndRefusesBrokenQuotesWithTheirLine)
{
    const CsvContent content = readCsv("# c\r\na,b\r\n\r\nc,d\re,f", ',', "in.csv");
    EXPECT_EQ(content.rows,
              (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}, {"e", "f"}}));

    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a,b\n\"open,\nstill open", "in.csv, line 2: a quoted field is not closed"},
        {"a,b\n\"x\"y,z", "in.csv, line 2: text after the closing quote of a field"},
        {"a\r\nb\"c", "in.csv, line 2: a quote inside a field that does not begin with one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readCsv(c.text, ',', "in.csv");
            ADD_FAILURE() << "accepted";
        } catch (const InputError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace vorn
