// A depth-dose curve as a report: what vorn-calc bragg prints and the depth-dose window saves;
// its LET, the beam found from measured figures, the stack before the phantom, and the
// spread-out peak.
#pragma once

#include "calc/beam_fit.h"
#include "calc/beam_through_stack.h"
#include "calc/depth_dose.h"
#include "calc/report.h"
#include "calc/sobp.h"
#include "calc/units.h"

#include <string>
#include <vector>

namespace vorn {

// Where a curve's fluence loss comes from, for the note that states it.
enum class FluenceLossSource { Water, ScaledEstimate, UnknownComposition };

// The curve under provenance: depth in lengthUnit (a length of the material or g/cm2), the
// dose per unit fluence in MeV cm2/g and in Gy cm2 per proton, the dose relative to the peak,
// and where let is given (computeLet at the curve's depths) LET_t and LET_d in keV/um; the
// model and its parameters as notes (zOverANote saying what Z/A was used and where from, and
// with the LET kLetNote); the figures read off the curve.
Report depthDoseReport(const DepthDoseCurve& curve, const DepthDoseModel& model,
                       const Provenance& provenance, const Unit& lengthUnit,
                       FluenceLossSource fluenceLoss, const std::string& zOverANote,
                       const LetCurve* let = nullptr);

// How computeLet treats the end of the track, for the notes of every LET output.
extern const std::string_view kLetNote;

// The LET along curve: depth in lengthUnit, LET_t and LET_d in keV/um, the dose relative to
// the peak; the notes and figures of depthDoseReport.
Report letReport(const DepthDoseCurve& curve, const LetCurve& let, const DepthDoseModel& model,
                 const Provenance& provenance, const Unit& lengthUnit,
                 FluenceLossSource fluenceLoss, const std::string& zOverANote);

// The depths to ask computeLet at for addLetFigures: the curve's peak and R80.
std::vector<double> letFigureDepths(const DepthDoseCurve& curve);
// Adds LET_t and LET_d at the peak and R80 to the figures; atFigures is computeLet at
// letFigureDepths.
void addLetFigures(Report& report, const LetCurve& atFigures);

// States in a curve's report the beam that was found: the measured depth (in lengthUnit of a
// material of densityGPerCm3) or width, the energy and spread found, and how closely the
// answer's curve gives them back.
void addEnergySearchNotes(Report& report, const BeamFit& fit, DistalLevel level,
                          double measuredGPerCm2, const Unit& lengthUnit, double densityGPerCm3);
void addSpreadSearchNotes(Report& report, const BeamFit& fit, double measuredGPerCm2,
                          const Unit& lengthUnit, double densityGPerCm3);

// States the stack before the phantom: one note per layer (layerTexts[i] names it as the user
// gave it) with the energy and spread it lets through, and figures of the beam entering the
// phantom. Depths stay those of the phantom.
void addStackNotes(Report& report, const DepthDoseThroughStack& through,
                   const std::vector<std::string>& layerTexts);

// The spread-out peak's pristine peaks: energy, energy spread, CSDA range and depth of the
// maximum (lengthUnit), and the share of the protons; with the figures of the summed curve.
Report sobpPeaksReport(const Sobp& sobp, const DepthDoseModel& model, const Provenance& provenance,
                       const Unit& lengthUnit, FluenceLossSource fluenceLoss,
                       const std::string& zOverANote);
// The summed curve: depth, dose per unit fluence (all peaks together), relative to the
// plateau's mean; the same figures and notes, each peak as a note.
Report sobpCurveReport(const Sobp& sobp, const DepthDoseModel& model, const Provenance& provenance,
                       const Unit& lengthUnit, FluenceLossSource fluenceLoss,
                       const std::string& zOverANote);

}  // namespace vorn
