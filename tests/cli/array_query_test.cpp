// The array queries (stoppingsOf, rangesOf, energiesOf): the cells of the queries' reports for
// the same values, across blocks of values, and the refusal of the first value a report refuses.
#include "engine/queries.h"

#include "data/material_table.h"
#include "text/input_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

#ifdef VORN_BUNDLED_DATA_DIR
Material bundledWater()
{
    return loadMaterialFile(std::filesystem::path(VORN_BUNDLED_DATA_DIR) / "Water, Liquid.kem");
}
#endif

// The cells of the report's column named name.
std::vector<double> reportColumn(const Report& report, const std::string& name)
{
    const auto found =
        std::find_if(report.columns.begin(), report.columns.end(),
                     [&](const ReportColumn& column) { return column.name == name; });
    EXPECT_NE(found, report.columns.end()) << name;
    const auto column = static_cast<std::size_t>(found - report.columns.begin());
    std::vector<double> cells;
    std::size_t at = 0;
    report.cells.forEachBlock([&](std::span<const double> block) {
        for (const double cell : block) {
            if (at == column) {
                cells.push_back(cell);
            }
            at = at + 1 == report.columns.size() ? 0 : at + 1;
        }
    });
    return cells;
}

ValueBatch batchOf(const std::vector<double>& values, const Unit& unit)
{
    ValueBatch batch;
    for (const double value : values) {
        batch.add(QuantityText{value, &unit});
    }
    return batch;
}

// What a query refuses, or "" where it answers.
std::string refusal(const std::function<void()>& ask)
{
    try {
        ask();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

// More values than one block holds (and not a whole number of blocks), spread in ln E over
// the table, with its ends.
std::vector<double> energiesOver(const MaterialTable& table)
{
    std::vector<double> energies{table.energy(1), table.energy(kTableRows)};
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> logEnergy(std::log(table.energy(1)),
                                                     std::log(table.energy(kTableRows)));
    while (energies.size() < 1300) {
        energies.push_back(std::min(std::exp(logEnergy(random)), table.energy(kTableRows)));
    }
    return energies;
}

// Each array query against its report's column, for one set of values in valueUnit.
void expectTheReportsCells(const Material& m, const std::vector<double>& energies,
                           const Unit& valueUnit)
{
    for (const char* unit : {"MeV cm2/g", "keV/um"}) {
        QueryOptions options;
        options.unit = findUnit(Quantity::Stopping, unit);
        ValueBatch batch = batchOf(energies, valueUnit);
        const Report report = stoppingQuery(m, batch, options);
        for (const auto& [kind, name] : {std::pair{StoppingKind::Electronic, "electronic"},
                                         std::pair{StoppingKind::Nuclear, "nuclear"},
                                         std::pair{StoppingKind::Total, "total"}}) {
            std::vector<double> cells(energies.size());
            stoppingsOf(m, energies, valueUnit, kind, options, cells);
            EXPECT_EQ(cells, reportColumn(report, name)) << unit;
        }
    }
    for (const char* unit : {"g/cm2", "mm"}) {
        QueryOptions options;
        options.unit = findUnit(Quantity::Range, unit);
        ValueBatch batch = batchOf(energies, valueUnit);
        const Report report = rangeQuery(m, batch, options);
        for (const auto& [kind, name] : {std::pair{RangeKind::Csda, "csda_range"},
                                         std::pair{RangeKind::Projected, "projected_range"}}) {
            std::vector<double> cells(energies.size());
            rangesOf(m, energies, valueUnit, kind, options, cells);
            const std::vector<double> expected = reportColumn(report, name);
            EXPECT_EQ(cells, expected) << unit;

            // And back: the energies of those ranges, in the same unit (but the ends, which
            // rounding in mm can take beyond the table's ranges).
            QueryOptions back;
            back.rangeKind = kind;
            const std::vector<double> inner(expected.begin() + 2, expected.end());
            ValueBatch given = batchOf(inner, *options.unit);
            const Report energyReport = energyQuery(m, given, back);
            std::vector<double> found(inner.size());
            energiesOf(m, inner, *options.unit, back, found);
            EXPECT_EQ(found, reportColumn(energyReport, "energy")) << unit;
        }
    }
}

TEST(ArrayQueries, GiveTheCellsOfTheQueriesBitForBit)
{
#ifndef VORN_BUNDLED_DATA_DIR
    GTEST_SKIP() << "the bundled tables are not built";
#else
    Material water = bundledWater();
    const std::vector<double> energies = energiesOver(water.table);
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared ranges" : "a table of the query's own");
        if (prepared) {
            prepareRanges(water);
        }
        expectTheReportsCells(water, energies, baseUnit(Quantity::Energy));
    }
    // A table of 12C, its energies per nucleon: given per nucleon, and as total energies
    // (12 times, within the table).
    Material carbon = water;
    carbon.table.setProjectile(TableProjectile{"12C", 6, 12});
    carbon.ranges = nullptr;
    SCOPED_TRACE("12C");
    expectTheReportsCells(carbon, energies, perNucleonEnergyUnits().front());
    std::vector<double> totals;
    for (std::size_t i = 2; i < energies.size(); ++i) {
        totals.push_back(12 * energies[i]);
    }
    expectTheReportsCells(carbon, totals, baseUnit(Quantity::Energy));
#endif
}

TEST(ArrayQueries, RefuseTheFirstValueAQueryRefuses)
{
#ifndef VORN_BUNDLED_DATA_DIR
    GTEST_SKIP() << "the bundled tables are not built";
#else
    const Material water = bundledWater();
    const Unit& mev = baseUnit(Quantity::Energy);
    const Unit& gPerCm2 = baseUnit(Quantity::Range);
    const QueryOptions none;
    // The value refused first, where it stands: first of all, first of the second block, deep
    // in a later one, last; the refusal is the report's.
    for (const std::size_t at : {0, 512, 700, 1299}) {
        for (const double energy : {2e4, 1e-4, -1.0, 0.0}) {
            SCOPED_TRACE(std::to_string(at) + ", " + std::to_string(energy));
            std::vector<double> energies(1300, 150.0);
            energies[at] = energy;
            energies.back() = at == 1299 ? energy : 3e4;  // a later refusal is not the one
            std::vector<double> out(energies.size());
            ValueBatch one = batchOf({energy}, mev);
            const std::string expected = refusal([&] { rangeQuery(water, one, none); });
            ASSERT_NE(expected, "");
            EXPECT_EQ(refusal([&] { rangesOf(water, energies, mev, RangeKind::Csda, none, out); }),
                      expected);
            EXPECT_EQ(
                refusal([&] { stoppingsOf(water, energies, mev, StoppingKind::Total, none, out); }),
                expected);
        }
    }
    std::vector<double> ranges(1000, 10.0);
    ranges[600] = 1e9;
    std::vector<double> out(ranges.size());
    ValueBatch one = batchOf({1e9}, gPerCm2);
    QueryOptions csda;
    EXPECT_EQ(refusal([&] { energiesOf(water, ranges, gPerCm2, csda, out); }),
              refusal([&] { energyQuery(water, one, csda); }));

    // A result that is not finite (lengths of a density so small that they overflow) is
    // refused where it comes before the first value outside the table, and not after it.
    Provenance provenance;
    provenance.materialName = "Water, Liquid";
    provenance.densityGPerCm3 = 1e-320;
    const Material thin = materialOfTable(water.table, provenance);
    QueryOptions cm;
    cm.unit = findUnit(Quantity::Range, "cm");
    for (const auto& [first, second] : {std::pair{10.0, 2e4}, std::pair{2e4, 10.0}}) {
        std::vector<double> energies(900, first);
        energies[800] = second;
        std::vector<double> cells(energies.size());
        ValueBatch batch = batchOf({first}, mev);
        EXPECT_EQ(refusal([&] { rangesOf(thin, energies, mev, RangeKind::Csda, cm, cells); }),
                  refusal([&] { rangeQuery(thin, batch, cm); }));
    }
#endif
}

}  // namespace
}  // namespace vorn
