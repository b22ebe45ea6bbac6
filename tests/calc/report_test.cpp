// Reports of a table file: the provenance read from the file, and chosen rows in their order.
#include "calc/report.h"
#include "data/csv.h"
#include "data/material_fixture.h"
#include "data/sha256.h"
#include "data/test_files.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vorn {
namespace {

TEST(Report, FileProvenanceNamesTheFileItsDigestAndLineOne)
{
    test::TempFolder folder;
    const std::string text = test::validText();
    test::writeBytes(folder.path() / "Testium.ke", text);
    MaterialTable table;
    table.setMaterialName("TESTIUM");
    const Provenance p = fileProvenance(folder.path() / "Testium.ke", table, 2.699);
    EXPECT_EQ(p.materialName, "TESTIUM");
    EXPECT_EQ(p.densityGPerCm3, 2.699);
    EXPECT_EQ(p.fileName, "Testium.ke");
    EXPECT_EQ(p.sha256, sha256Hex(text));
    EXPECT_EQ(p.source, text.substr(0, text.find_first_of("\r\n")));

    // A file larger than any table is not read whole: no digest, and none is stated.
    test::writeBytes(folder.path() / "Huge.ke", text + std::string(kMaxHashedFileBytes, ' '));
    Report report;
    report.materials = {fileProvenance(folder.path() / "Huge.ke", table, 2.699)};
    EXPECT_EQ(report.materials[0].sha256, "");
    const CsvContent csv = readCsv(formatReport(report, OutputFormat::Csv, "1"), ',', "report");
    for (const std::string& comment : csv.comments) {
        EXPECT_NE(comment.rfind("sha256", 0), 0U) << comment;
    }
    EXPECT_THROW(fileProvenance(folder.path() / "missing.ke", table, 1), InputError);
}

TEST(Report, TableRowsInTheOrderGivenWithEveryDigit)
{
    const MaterialTable table = test::validTable();
    const Report report = tableReport(table, {"TESTIUM", 2.699, "", "", "test"},
                                      baseUnit(Quantity::Stopping), {5, 1, 132});
    const CsvContent rows = readCsv(formatRows(report, '\t'), '\t', "rows");
    ASSERT_EQ(rows.rows.size(), 4U);
    EXPECT_EQ(rows.rows[0][0], "energy [MeV]");
    EXPECT_EQ(rows.rows[0][6], "detour_factor");
    const int expected[] = {5, 1, 132};
    for (std::size_t i = 0; i < 3; ++i) {
        const int row = expected[i];
        EXPECT_EQ(std::strtod(rows.rows[i + 1][0].c_str(), nullptr), table.energy(row));
        EXPECT_EQ(std::strtod(rows.rows[i + 1][3].c_str(), nullptr),
                  table.stopping(StoppingKind::Total, row));
        EXPECT_EQ(std::strtod(rows.rows[i + 1][5].c_str(), nullptr),
                  table.ranges(RangeKind::Projected, row));
    }
    EXPECT_TRUE(rows.comments.empty());
}

// A report longer than the cells kept in memory is written the same, row for row, from its
// temporary file, in every format; a copy of it too.
TEST(Report, RowsBeyondMemoryAreWrittenAsThoseInMemory)
{
    Report report;
    report.columns = {{"n", "", false, true}, {"half", "MeV"}};
    const std::size_t rows = ReportCells::kMemoryCells + 12345;
    std::string expected = "n,half [MeV]\n";
    for (std::size_t n = 0; n < rows; ++n) {
        report.cells.insert({static_cast<double>(n), static_cast<double>(n) / 2});
        expected += std::to_string(n) + "," + shortestNumberText(static_cast<double>(n) / 2) + "\n";
    }
    EXPECT_EQ(report.cells.size(), 2 * rows);
    EXPECT_EQ(formatRows(report, ','), expected);
    const Report copy = report;
    EXPECT_EQ(formatRows(copy, ','), expected);
    const std::string text = formatReport(report, OutputFormat::Text, "test");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(rows) + 1);
    EXPECT_NE(text.find("\n" + std::to_string(rows - 1) + "   " +
                        formatScientific(static_cast<double>(rows - 1) / 2) + "\n"),
              std::string::npos);
    const std::string json = formatReport(report, OutputFormat::Json, "test");
    EXPECT_NE(json.find("[" + std::to_string(rows - 1) + ", " +
                        shortestNumberText(static_cast<double>(rows - 1) / 2) + "]\n  ]\n}\n"),
              std::string::npos);
}

// An infinite result (a range in cm at a density of 1e-320) was written as 6.187E+00 in text,
// "inf" in csv and an invalid token in JSON. The writers refuse it in every format.
TEST(Report, NoFormatWritesAValueThatIsNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const auto withCell = [](double cell) {
        Report report;
        report.columns = {{"energy", "MeV"}, {"csda_range", "cm"}};
        report.cells = {150, cell};
        return report;
    };
    Report figure = withCell(1);
    figure.figures = {{"r80", "cm", inf}};
    Report density = withCell(1);
    density.materials = {{"TESTIUM", inf, "", "", "test"}};
    const std::pair<const char*, Report> reports[] = {
        {"infinite cell", withCell(inf)},
        {"negative infinite cell", withCell(-inf)},
        {"infinite figure", figure},
        {"infinite density", density},
    };
    for (const auto& [name, report] : reports) {
        for (const OutputFormat format :
             {OutputFormat::Text, OutputFormat::Csv, OutputFormat::Tsv, OutputFormat::Json}) {
            SCOPED_TRACE(testing::Message() << name << ", format " << static_cast<int>(format));
            EXPECT_THROW(formatReport(report, format, "1"), NonFiniteNumberError);
        }
    }
    // An empty cell (NaN by design) stays empty, and null in JSON.
    const std::string json = formatReport(withCell(kEmptyCell), OutputFormat::Json, "1");
    EXPECT_NE(json.find("[150, null]"), std::string::npos) << json;
}

}  // namespace
}  // namespace vorn
