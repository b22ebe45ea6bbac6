// The beam found from measured figures gives them back, and a beam through a range shifter
// moves and widens the curve in the phantom as the shifter's WET and straggling say.
#include "calc/beam_fit.h"
#include "calc/beam_through_stack.h"
#include "calc/water_equivalent.h"

#include "calc/bundled_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vorn {
namespace {

class WaterBeam : public test::WaterTablesTest {
protected:
    DepthDoseFigures figures(double energyMeV, double spreadMeV) const
    {
        DepthDoseModel model;
        model.energySpreadMeV = spreadMeV;
        return computeDepthDose(*ranges, *straggling, energyMeV, 1, model).figures;
    }
    // 0.01 mm of water in g/cm2, what the answers must give back; they come ten times closer.
    static constexpr double kHundredthMm = 0.001;
};

// Energy -> R80 (R90) -> energy over the clinical energies, with no spread, a spread in MeV
// and one in per cent of the energy found: the energy within 0.01 MeV and, the tighter check,
// the forward curve of the answer at the measured depth within 0.01 mm.
TEST_F(WaterBeam, EnergyFromR80AndR90RoundTrips)
{
    struct Spread {
        EnergySpread given;
        const char* name;
    };
    const Spread spreads[] = {{{}, "none"}, {{0.7, 0, false}, "0.7 MeV"}, {{0, 0.01, true}, "1%"}};
    double worstEnergy = 0;
    double worstDepth = 0;
    for (const Spread& s : spreads) {
        for (double energy = 70; energy <= 230; energy += 20) {
            for (const DistalLevel level : {DistalLevel::R80, DistalLevel::R90}) {
                SCOPED_TRACE(testing::Message() << energy << " MeV, spread " << s.name
                                                << (level == DistalLevel::R80 ? ", R80" : ", R90"));
                const DepthDoseFigures forward = figures(energy, s.given.at(energy));
                const double depth = distalDepth(forward, level);
                const BeamFit fit =
                    energyForDistalDepth(*ranges, *straggling, level, depth, {}, s.given);
                EXPECT_NEAR(fit.energyMeV, energy, 0.01);
                EXPECT_DOUBLE_EQ(fit.energySpreadMeV, s.given.at(fit.energyMeV));
                const double back = distalDepth(figures(fit.energyMeV, fit.energySpreadMeV), level);
                EXPECT_NEAR(back, depth, kHundredthMm / 10);
                EXPECT_LE(fit.curves, 8);
                worstEnergy = std::max(worstEnergy, std::abs(fit.energyMeV - energy));
                worstDepth = std::max(worstDepth, std::abs(back - depth));
            }
        }
    }
    RecordProperty("worst_energy_mev", testing::PrintToString(worstEnergy));
    RecordProperty("worst_depth_g_cm2", testing::PrintToString(worstDepth));
}

// Spread -> 80-20 % fall-off -> spread at the same energy, and both at once from R80 and the
// fall-off: within 0.01 MeV each, and the answer's curve gives back both figures.
TEST_F(WaterBeam, SpreadFromFalloffRoundTrips)
{
    struct Case {
        double energyMeV;
        double spreadMeV;
    };
    const Case cases[] = {{70, 0.35}, {100, 1}, {150, 0.5}, {150, 1.5}, {230, 2.3}, {230, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.energyMeV << " MeV, " << c.spreadMeV << " MeV");
        const DepthDoseFigures forward = figures(c.energyMeV, c.spreadMeV);
        const BeamFit spread =
            energySpreadForFalloff(*ranges, *straggling, c.energyMeV, forward.distalFalloff(), {});
        EXPECT_NEAR(spread.energySpreadMeV, c.spreadMeV, 0.01);
        EXPECT_NEAR(spread.figures.distalFalloff(), forward.distalFalloff(), kHundredthMm / 10);

        const BeamFit both = beamForDistalDepthAndFalloff(*ranges, *straggling, DistalLevel::R80,
                                                          forward.r80, forward.distalFalloff(), {});
        EXPECT_NEAR(both.energyMeV, c.energyMeV, 0.01);
        EXPECT_NEAR(both.energySpreadMeV, c.spreadMeV, 0.01);
        const DepthDoseFigures back = figures(both.energyMeV, both.energySpreadMeV);
        EXPECT_NEAR(back.r80, forward.r80, kHundredthMm / 10);
        EXPECT_NEAR(back.distalFalloff(), forward.distalFalloff(), kHundredthMm / 10);
    }
}

// What the searches cannot answer is refused with the reason, never answered wrongly.
TEST_F(WaterBeam, FiguresNoBeamGivesAreRefused)
{
    const DistalLevel r80 = DistalLevel::R80;
    EXPECT_THROW(energyForDistalDepth(*ranges, *straggling, r80, 0, {}, {}), std::invalid_argument);
    EXPECT_THROW(energyForDistalDepth(*ranges, *straggling, r80, -1, {}, {}),
                 std::invalid_argument);
    EXPECT_THROW(energyForDistalDepth(*ranges, *straggling, r80, 1e9, {}, {}), OutOfSpanError);
    // A 12 % spread is beyond the model's bound whatever the energy.
    EXPECT_THROW(energyForDistalDepth(*ranges, *straggling, r80, 15, {}, {0, 0.12, true}),
                 std::invalid_argument);

    const double falloff = figures(150, 0).distalFalloff();
    try {
        energySpreadForFalloff(*ranges, *straggling, 150, 0.9 * falloff, {});
        ADD_FAILURE() << "a fall-off narrower than straggling gives was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("narrower than range straggling alone"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_THROW(energySpreadForFalloff(*ranges, *straggling, 150, 100 * falloff, {}),
                 std::invalid_argument);
    // Exactly the straggling's own width: no spread.
    EXPECT_EQ(energySpreadForFalloff(*ranges, *straggling, 150, falloff, {}).energySpreadMeV, 0);
}

class RangeShifter : public WaterBeam {
protected:
    void SetUp() override
    {
        WaterBeam::SetUp();
        if (IsSkipped()) {
            return;
        }
        pmma = test::bundledTable("Polymethyl Methacralate (Lucite, Perspex).kem");
        pmmaRanges.emplace(pmma.table);
        // C5H8O2: 54 electrons per 100.117 g/mol.
        pmmaStraggling.emplace(pmma.table, 54 / 100.117);
    }
    test::BundledTable pmma;
    std::optional<PathLengthTable> pmmaRanges;
    std::optional<StragglingTable> pmmaStraggling;
};

// 4 cm of PMMA before water at 150 MeV: the energy and spread entering the water are slab's
// (passLayers, energySpreadsAfterLayers); the curve's R80 moves by the shifter's WET, within
// 0.1 mm for the mean energy alone (its straggling aside) and by a little more with it, since
// the wider curve reaches 80 % a little sooner; the shifter's straggling widens the fall-off.
TEST_F(RangeShifter, MovesR80ByTheWetAndWidensTheFalloff)
{
    const double thickness = 4 * pmma.densityGPerCm3;
    const std::vector<StackLayer> stack{{{&*pmmaRanges, thickness}, &*pmmaStraggling}};
    const DepthDoseThroughStack through =
        depthDoseThroughStack(stack, *ranges, *straggling, 150, 0.01);

    const std::vector<LayerPassage> slab = passLayers(150, {{&*pmmaRanges, thickness}});
    EXPECT_EQ(through.energyOutMeV, slab.back().energyOutMeV);
    EXPECT_EQ(through.energySpreadOutMeV,
              energySpreadsAfterLayers(slab, {&*pmmaStraggling}, 0).back());
    EXPECT_GT(through.energySpreadOutMeV, 0.5);
    EXPECT_EQ(through.phantomModel.energySpreadMeV, through.energySpreadOutMeV);

    const WetMaterial w{&*ranges, water.densityGPerCm3};
    const WetMaterial p{&*pmmaRanges, pmma.densityGPerCm3};
    const double wetCm = waterEquivalent(150, {{&p, thickness}}, w).weplCm;
    const DepthDoseFigures open = figures(150, 0);
    const DepthDoseFigures meanOnly = figures(through.energyOutMeV, 0);
    const auto cm = [&](double gPerCm2) { return gPerCm2 / water.densityGPerCm3; };
    EXPECT_NEAR(cm(open.r80 - meanOnly.r80), wetCm, 0.01);
    const DepthDoseFigures& shifted = through.curve.figures;
    EXPECT_NEAR(cm(open.r80 - shifted.r80), wetCm, 0.03);
    EXPECT_GT(shifted.distalFalloff(), 1.05 * meanOnly.distalFalloff());

    // The beam's own spread is carried through: more of it, wider still.
    DepthDoseModel spread;
    spread.energySpreadMeV = 1.5;
    EXPECT_GT(depthDoseThroughStack(stack, *ranges, *straggling, 150, 0.01, spread)
                  .curve.figures.distalFalloff(),
              shifted.distalFalloff());
    // No stack: the open curve.
    EXPECT_EQ(depthDoseThroughStack({}, *ranges, *straggling, 150, 0.01).curve.figures.r80,
              open.r80);
}

TEST_F(RangeShifter, ABeamThatStopsInTheStackIsRefused)
{
    const std::vector<StackLayer> stack{{{&*pmmaRanges, 1.0}, &*pmmaStraggling},
                                        {{&*pmmaRanges, 30.0}, &*pmmaStraggling}};
    try {
        depthDoseThroughStack(stack, *ranges, *straggling, 150, 0.01);
        ADD_FAILURE() << "a curve behind 31 g/cm2 of PMMA at 150 MeV";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("stops in layer 2"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace vorn
