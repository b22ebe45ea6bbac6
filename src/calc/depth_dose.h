// The depth-dose curve (Bragg curve) of a proton beam in a material, from its own table.
#pragma once

#include "calc/range_table.h"
#include "calc/straggling.h"
#include "physics/constants.h"

#include <string_view>
#include <vector>

namespace vorn {

// Fraction of the primary protons lost to nuclear interactions per g/cm2 of water
// (Bortfeld, Med. Phys. 24 (1997) 2024).
inline constexpr double kWaterFluenceLossCm2PerG = 0.012;
// Fraction of the energy released in nuclear interactions that is deposited locally.
inline constexpr double kLocalNuclearFraction = 0.6;
// 1 MeV cm2/g per proton/cm2 is 1.602176634e-10 Gy cm2 per proton (1 MeV/g = 1.602e-10 J/kg).
inline constexpr double kGrayCm2PerMeVCm2PerG = physics::kJoulePerMeV * physics::kGramsPerKilogram;

// The fluence loss per g/cm2 of a material other than water: water's value scaled by the
// nuclei's mean A^(-1/3), weighted by mass fraction (the number of nuclei per gram goes as 1/A
// and a nucleus's geometric cross section as A^(2/3)). An estimate: it knows nothing of the
// nuclear cross sections' energy dependence or of the nuclei's structure.
double scaledFluenceLoss(double meanInverseCubeRootA, double waterMeanInverseCubeRootA);

// An energy spread as users write it: an energy ("1.5 MeV", "1500 keV", a plain number in MeV)
// or a percentage of the beam's energy ("1%", "1.5 %"). Returns MeV. Throws QuantityError
// (calc/units.h) naming the text for anything else or a spread below zero.
double parseEnergySpread(std::string_view text, double beamEnergyMeV);

struct DepthDoseModel {
    double fluenceLossCm2PerG = kWaterFluenceLossCm2PerG;  // beta
    double localFraction = kLocalNuclearFraction;          // gamma
    double energySpreadMeV = 0;  // standard deviation of the beam's initial energy
    StragglingModel straggling{};
};

// What users read off a curve; depths in g/cm2, doses in MeV cm2/g per proton/cm2.
struct DepthDoseFigures {
    double peakDepth = 0;
    double peakDose = 0;
    double entranceDose = 0;  // at depth 0
    double r90 = 0;           // distal depths where the dose has fallen to 90, 80, 50, 20 %
    double r80 = 0;           // of the peak
    double r50 = 0;
    double r20 = 0;
    double distalFalloff() const { return r20 - r80; }  // the 80-20 % fall-off
    double peakToEntrance() const { return peakDose / entranceDose; }
};

struct DepthDoseCurve {
    double energyMeV = 0;
    double projectedRangeGPerCm2 = 0;  // R0: the end of the un-straggled curve
    double csdaRangeGPerCm2 = 0;
    double rangeStragglingGPerCm2 = 0;  // sigma_R at the beam's energy
    double sigmaGPerCm2 = 0;            // of the Gaussian: straggling and energy spread
    std::vector<double> depthGPerCm2;   // 0, step, 2 step, ... to past the distal edge
    std::vector<double> doseMeVCm2PerG;
    DepthDoseFigures figures;
};

// The depth-dose curve of protons of energyMeV entering the material at depth 0, per unit
// fluence, on a grid of stepGPerCm2 (above zero) from 0 to R0 + 6 sigma. The model is
// Bortfeld's (Med. Phys. 24 (1997) 2024), evaluated numerically on the material's own table
// instead of his power-law range-energy relation:
// - the mean energy at depth z follows from the projected range, R_p(E(z)) = R_p(E0) - z, so
//   that depths are penetration depths and R80 comes out near the projected range; the
//   electronic term is the primary fluence times the energy the mean proton loses per unit
//   of that depth, -dE/dz;
// - the primary fluence falls linearly with depth, Phi(z) = (1 + beta (R0 - z)) / (1 + beta R0);
//   of the energy the lost protons carry, the fraction gamma is deposited where they are lost;
// - range straggling and the energy spread are one Gaussian in depth with
//   sigma^2 = sigma_R^2 + (dR_p/dE sigma_E0)^2, sigma_R from Bohr's rate (straggling.h).
// Continuous slowing down, no tail of secondary protons, no lateral loss.
// Throws OutOfSpanError when energyMeV lies outside the table; std::invalid_argument when the
// step is not above zero or energyMeV is the table's first energy (there is no curve then).
DepthDoseCurve computeDepthDose(const RangeTable& ranges, const StragglingTable& straggling,
                                double energyMeV, double stepGPerCm2,
                                const DepthDoseModel& model = {});

}  // namespace vorn
