// The depth-dose curve of a beam that passes a stack of layers (a range shifter, an air gap, a
// window) before it enters the phantom.
#pragma once

#include "calc/depth_dose.h"
#include "calc/layer_stack.h"
#include "calc/straggling.h"

#include <vector>

namespace vorn {

// One layer of the stack: its thickness and ranges (layer_stack.h) and its straggling table.
struct StackLayer {
    Layer layer;
    const StragglingTable* straggling;
};

struct DepthDoseThroughStack {
    std::vector<LayerPassage> passages;    // passLayers' for the stack
    std::vector<double> energySpreadsMeV;  // after each layer (energySpreadsAfterLayers)
    double energyInMeV = 0;                // entering the stack, and its spread
    double energySpreadInMeV = 0;
    double energyOutMeV = 0;        // entering the phantom: the mean energy after the last layer
    double energySpreadOutMeV = 0;  // and the spread, from straggling in the stack and the beam's
    DepthDoseModel phantomModel;    // the model of the curve, with energySpreadOutMeV
    DepthDoseCurve curve;           // in the phantom, depth 0 at its front face
};

// The beam of energyMeV and energy spread model.energySpreadMeV passes the stack (the mean
// energy layer by layer from the CSDA ranges, as `slab` gives it, and the spread with the
// straggling each layer adds); the phantom's curve is then that of the energy and spread that
// leave the last layer, with depths in the phantom. Per unit fluence entering the phantom: the
// protons the stack takes by nuclear interactions are not counted, nor is what the stack and
// gaps do sideways (scattering: a broad beam). The spread entering the phantom is one Gaussian
// in energy, which holds while the stack takes a modest part of the range.
// Throws std::invalid_argument when the beam stops in the stack (naming the layer), when the
// spread leaving it is beyond the model's bound (energySpreadProblem), or on a negative
// thickness; OutOfSpanError as passLayers and computeDepthDose.
DepthDoseThroughStack depthDoseThroughStack(const std::vector<StackLayer>& stack,
                                            const PathLengthTable& phantom,
                                            const StragglingTable& phantomStraggling,
                                            double energyMeV, double stepGPerCm2,
                                            const DepthDoseModel& model = {});

}  // namespace vorn
