// Water-equivalent thickness of layers: how much water takes the same energy from a proton.
#pragma once

#include "calc/layer_stack.h"
#include "calc/path_length.h"

#include <vector>

namespace vorn {

// A material as the water-equivalent thickness needs it: its ranges (path_length.h) and its
// density in g/cm3.
struct WetMaterial {
    const PathLengthTable* paths;
    double densityGPerCm3;
};

struct WetLayer {
    const WetMaterial* material;
    double thicknessGPerCm2;  // not below zero
};

struct LayerWaterEquivalent {
    // Energies in and out, the energy given to the layer and where a proton stops: passLayers'.
    LayerPassage passage;
    // The residual-range WET: (R_w(E_in) - R_w(E_out)) / rho_w, in cm of water. For the layer
    // that stops the proton, R_w(E_in) / rho_w: all the water the proton had left.
    double wetCm = 0;
    // The thin-layer value t (rho / rho_w) S(E_in) / S_w(E_in), in cm of water, and the ratio
    // of the stopping powers per length that it uses (the relative stopping power).
    double thinLayerWetCm = 0;
    double relativeStoppingPower = 0;
};

struct WaterEquivalentPath {
    std::vector<LayerWaterEquivalent> layers;  // layers after the one that stops: not reached
    double weplCm = 0;  // the sum of the layers' WET: the water-equivalent path length
    bool stopped = false;
};

// The WET of each layer for protons entering the stack at energyMeV, water being the given
// reference material, and their sum. The energies are passLayers' for the same layers, so
// `slab` and `wet` agree to the last digit; the water ranges are water's CSDA ranges, below its
// first energy zero (in a table that starts at 0.001 MeV, under 1e-5 g/cm2).
// Throws OutOfSpanError when energyMeV lies outside the first layer's table, or the energy
// entering a layer above its table or water's; std::invalid_argument on a negative thickness.
WaterEquivalentPath waterEquivalent(double energyMeV, const std::vector<WetLayer>& layers,
                                    const WetMaterial& water);

}  // namespace vorn
