// A depth-dose curve as a report: what vorn-calc bragg prints and the depth-dose window saves.
#pragma once

#include "calc/depth_dose.h"
#include "calc/report.h"
#include "calc/units.h"

#include <string>

namespace vorn {

// Where a curve's fluence loss comes from, for the note that states it.
enum class FluenceLossSource { Water, ScaledEstimate, UnknownComposition };

// The curve under provenance: depth in lengthUnit (a length of the material or g/cm2), the
// dose per unit fluence in MeV cm2/g and in Gy cm2 per proton, the dose relative to the peak;
// the model and its parameters as notes (zOverANote saying what Z/A was used and where from);
// the figures read off the curve.
Report depthDoseReport(const DepthDoseCurve& curve, const DepthDoseModel& model,
                       const Provenance& provenance, const Unit& lengthUnit,
                       FluenceLossSource fluenceLoss, const std::string& zOverANote);

}  // namespace vorn
