// The depth-dose curve (Bragg curve) of a proton beam in a material, from its own table.
#pragma once

#include "calc/path_length.h"
#include "calc/straggling.h"
#include "data/material_table.h"
#include "physics/constants.h"

#include <optional>
#include <string>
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

// The largest energy spread the model can use, as a fraction of the beam's energy. The spread
// enters to first order, as dR/dE sigma_E in depth; with R ~ E^1.77 the second order adds
// 0.39 sigma_E / E of that, 4 % at this bound, and a Gaussian this narrow puts no proton below
// zero energy. Beams spread by more are not one peak but a spectrum.
inline constexpr double kMaxEnergySpreadFraction = 0.1;
// What is wrong with spreadMeV for a beam of beamEnergyMeV, with the bound and why; empty when
// the model can use it.
std::optional<std::string> energySpreadProblem(double spreadMeV, double beamEnergyMeV);

// A beam's energy spread as given: an energy, or a fraction of the beam's energy ("1%"). The
// answers that look for an energy, or make many beams, take the spread in this form, so that a
// percentage follows the energy found.
struct EnergySpread {
    double absoluteMeV = 0;  // when not relative
    double fraction = 0;
    bool relative = false;
    double at(double energyMeV) const { return relative ? fraction * energyMeV : absoluteMeV; }
};

// The same text as parseEnergySpread, kept in its form: a percentage stays a fraction of
// whatever energy it is later applied to. Throws QuantityError as parseEnergySpread does.
EnergySpread readEnergySpread(std::string_view text);

// What is wrong with a spread given as a fraction, whatever energy it is applied to (more than
// kMaxEnergySpreadFraction), in the percentage given; empty for a spread the model can use or
// one given as an energy, which only a beam's energy can judge.
std::optional<std::string> energySpreadProblem(const EnergySpread& spread);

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
    double projectedRangeGPerCm2 = 0;
    double csdaRangeGPerCm2 = 0;        // R0: the end of the un-straggled curve
    double rangeStragglingGPerCm2 = 0;  // sigma_R at the beam's energy
    double sigmaGPerCm2 = 0;            // of the Gaussian: straggling and energy spread
    std::vector<double> depthGPerCm2;   // 0, step, 2 step, ... to past the distal edge
    std::vector<double> doseMeVCm2PerG;
    DepthDoseFigures figures;
};

// The mean energy of the primary protons of energyMeV at depthGPerCm2 in the curve below:
// PathLengthTable::energyAfter, and beyond the table's first range an energy falling to zero in
// proportion to the range left (the last 0.001 MeV of a proton, within a few nanometres of its
// end). 0 at and beyond the CSDA range.
double energyAtDepth(const PathLengthTable& ranges, double energyMeV, double depthGPerCm2);

// The depth-dose curve of protons of energyMeV entering the material at depth 0, per unit
// fluence, on a grid of stepGPerCm2 (above zero) from 0 to R0 + 6 sigma. The model is
// Bortfeld's (Med. Phys. 24 (1997) 2024), evaluated numerically on the material's own table
// instead of his power-law range-energy relation:
// - the mean energy at depth z is the energy after a layer z thick (energyAtDepth), from the
//   CSDA ranges as for every layer: R(E(z)) = R(E0) - z, the depth a path length, the detour
//   of the path neglected (R80 comes out near the CSDA range; in water the projected range is
//   0.13 % shorter); the electronic term is the primary fluence times the energy the mean
//   proton loses per unit of depth, -dE/dz;
// - the primary fluence falls linearly with depth, Phi(z) = (1 + beta (R0 - z)) / (1 + beta R0);
//   of the energy the lost protons carry, the fraction gamma is deposited where they are lost;
// - range straggling and the energy spread are one Gaussian in depth with
//   sigma^2 = sigma_R^2 + (dR_p/dE sigma_E0)^2, sigma_R from Bohr's rate (straggling.h).
// Continuous slowing down, no tail of secondary protons, no lateral loss.
// Throws OutOfSpanError when energyMeV lies outside the table; std::invalid_argument when the
// step is not above zero or energyMeV is the table's first energy (there is no curve then).
DepthDoseCurve computeDepthDose(const PathLengthTable& ranges, const StragglingTable& straggling,
                                double energyMeV, double stepGPerCm2,
                                const DepthDoseModel& model = {});

// The linear energy transfer of the primary protons along a depth-dose curve, in keV/um.
struct LetCurve {
    std::vector<double> depthGPerCm2;  // the curve's depths
    // Track-averaged LET_t = integral Phi S / integral Phi and dose-averaged
    // LET_d = integral Phi S^2 / integral Phi S, S the electronic stopping power and Phi the
    // fluence of the primary protons over their energies at that depth.
    std::vector<double> trackAveragedKeVPerUm;
    std::vector<double> doseAveragedKeVPerUm;
};

// LET_t and LET_d at the depths of curve (computeDepthDose of the same table, ranges and
// model), over the spectrum its dose is made of: a proton whose CSDA range is R0 + x (x
// Gaussian with the curve's sigma) has at depth z the energy with residual range R0 + x - z,
// and the primaries it stands for are weighted by the linear fluence loss,
// (1 + beta (R0 + x - z)). The end of each track is cut at the table's first energy: protons
// with less than 0.001 MeV left (in water the last 6.4e-6 g/cm2 of their path) count in
// neither average. Where they would count, LET_d near the distal edge would rise further,
// since S grows without bound as the track ends (as r^(1/p - 1), p near 1.8).
// densityGPerCm3 turns the mass stopping power into keV/um. Throws std::invalid_argument when
// the density is not above zero.
LetCurve computeLet(const MaterialTable& table, const PathLengthTable& ranges,
                    const DepthDoseCurve& curve, double densityGPerCm3,
                    const DepthDoseModel& model = {});

}  // namespace vorn
