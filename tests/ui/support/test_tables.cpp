// Made-up material tables for the window tests.
#include "ui/support/test_tables.h"

#include "data/material_table.h"

#include <cmath>
#include <vector>

namespace vorn::test {
namespace {

// Mantissas of a decade; the first decade leaves out 1.25 and 1.75 so that 0.001 to 10000 MeV
// takes exactly 132 rows.
constexpr double kMantissas[] = {1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3, 3.5,
                                 4, 4.5,  5,   5.5,  6, 6.5,  7,   8,    9};

std::vector<double> energies()
{
    // Seven decades of 19 mantissas give 133 values; the two skipped leave 131, and the closing
    // 10000 makes 132.
    std::vector<double> result;
    for (int decade = 0; decade < 7; ++decade) {
        for (double mantissa : kMantissas) {
            if (decade == 0 && (mantissa == 1.25 || mantissa == 1.75)) {
                continue;
            }
            result.push_back(mantissa * std::pow(10.0, decade - 3));
        }
    }
    result.push_back(10000);
    return result;
}

}  // namespace

double testEnergy(int row)
{
    // Row 0 wraps to a huge index, so at() throws for it just as for rows past 132.
    return energies().at(static_cast<std::size_t>(row - 1));
}

MaterialFileContent testMaterial(const std::string& name, double densityGPerCm3, double scale)
{
    MaterialFileContent content;
    content.description = "Made-up table for window tests";
    content.name = name;
    content.densityGPerCm3 = densityGPerCm3;
    content.headings = {"  Kinetic   Electr.   Nuclear   Total     CSDA      Projected",
                        "  Energy    Stp.Pow.  Stp.Pow.  Stp.Pow.  Range     Range",
                        "  MeV       MeV cm2/g MeV cm2/g MeV cm2/g g/cm2     g/cm2"};
    for (double energy : energies()) {
        const double x = energy / 0.08;
        // The first term peaks near x = 0.7, about 0.056 MeV, and 1.5 is the floor at high
        // energies. At 0.08 MeV x is 1, giving 401.5 for scale 1.
        const double electronic = scale * (800 * std::sqrt(x) / (1 + std::pow(x, 1.3)) + 1.5);
        const double nuclear = scale * 6 / (1 + energy * 300);
        // Dividing by scale shortens the range as stopping power grows, so scale must not be zero.
        const double range = 0.003 * std::pow(energy, 1.75) / scale;
        content.rows.push_back(
            {energy, electronic, nuclear, electronic + nuclear, range, range * 0.99, 0.99});
    }
    return content;
}

MaterialFileContent testMaterialSpanning(const std::string& name, double densityGPerCm3,
                                         double firstMeV, double lastMeV)
{
    MaterialFileContent content = testMaterial(name, densityGPerCm3);
    // Ratio of the two spans in decades: 0.01 to 100 MeV gives 4/7, so 1 MeV moves to about 0.52
    // MeV. Both bounds must be positive, and lastMeV the larger to keep the rows ascending.
    const double exponent = std::log(lastMeV / firstMeV) / std::log(10000 / 0.001);
    for (auto& row : content.rows) {
        // Only the energy changes; stopping powers and ranges remain those computed for the old
        // energy.
        row[0] = firstMeV * std::pow(row[0] / 0.001, exponent);
    }
    return content;
}

std::filesystem::path writeTestTable(const std::filesystem::path& folder,
                                     const std::string& fileName,
                                     const MaterialFileContent& content)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / fileName;
    writeMaterialFile(path, content);
    return path;
}

}  // namespace vorn::test
