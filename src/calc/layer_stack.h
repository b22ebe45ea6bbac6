// The energy of a proton after a stack of layers, in the continuous-slowing-down approximation.
#pragma once

#include "calc/path_length.h"

#include <vector>

namespace vorn {

// One layer: a material's ranges and a thickness in g/cm2 (not below zero).
struct Layer {
    const PathLengthTable* material;
    double thicknessGPerCm2;
};

// What happened in one layer. A layer after the one where the proton stopped is not reached:
// its energies and energy given are zero.
struct LayerPassage {
    bool reached = false;
    double energyInMeV = 0;
    double energyOutMeV = 0;  // 0 when the proton stops in the layer
    double depositedMeV = 0;  // energy given to the layer: energyIn - energyOut
    bool stopped = false;
    double stopDepthGPerCm2 = 0;  // from the layer's front face, when stopped
};

// The mean energy after each layer, from the CSDA ranges: E_out = E(R(E_in) - t), layer after
// layer (PathLengthTable::energyAfter). A proton whose CSDA range at entry is not more than the
// thickness stops in the layer at the depth of that range (a range equal to the thickness stops it
// at the back face). A residual range below the table's first row would need an energy below the
// table: the proton counts as stopped in that layer then, at the depth reached (at most the
// thickness), and a proton that enters a layer with less energy than its table's first row stops at
// its front. Straggling is not modelled: these are mean energies. Throws OutOfSpanError when
// energyMeV, or the energy entering a layer, lies above that layer's table, or energyMeV below the
// first layer's; std::invalid_argument on a negative thickness.
std::vector<LayerPassage> passLayers(double energyMeV, const std::vector<Layer>& layers);

}  // namespace vorn
