// Residual energies through layers from the CSDA range tables of their materials.
#include "calc/layer_stack.h"

#include "text/number_text.h"

#include <algorithm>
#include <stdexcept>

namespace vorn {

std::vector<LayerPassage> passLayers(double energyMeV, const std::vector<Layer>& layers)
{
    for (const Layer& layer : layers) {
        if (!(layer.thicknessGPerCm2 >= 0)) {
            throw std::invalid_argument("a layer's thickness must not be below zero");
        }
    }
    if (!layers.empty() && !layers.front().material->spansEnergy(energyMeV)) {
        const PathLengthTable& first = *layers.front().material;
        throw OutOfSpanError(outOfSpanMessage(plainNumberText(energyMeV) + " MeV", "the table",
                                              first.materialName(), first.firstEnergyMeV(),
                                              first.lastEnergyMeV(), "MeV"));
    }
    std::vector<LayerPassage> passages(layers.size());
    double energy = energyMeV;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const PathLengthTable& material = *layers[i].material;
        const double thickness = layers[i].thicknessGPerCm2;
        LayerPassage& passage = passages[i];
        passage.reached = true;
        passage.energyInMeV = energy;
        if (energy > material.lastEnergyMeV()) {
            throw OutOfSpanError(outOfSpanMessage(
                plainNumberText(energy) + " MeV (entering layer " + std::to_string(i + 1) + ")",
                "the table", material.materialName(), material.firstEnergyMeV(),
                material.lastEnergyMeV(), "MeV"));
        }
        const double rangeIn =
            energy < material.firstEnergyMeV() ? 0 : material.rangeInSpan(RangeKind::Csda, energy);
        const double residual = rangeIn - thickness;
        if (residual < material.firstRange(RangeKind::Csda)) {
            passage.stopped = true;
            passage.stopDepthGPerCm2 = std::min(rangeIn, thickness);
            passage.depositedMeV = energy;
            break;
        }
        energy = material.energyAfter(energy, thickness);
        passage.energyOutMeV = energy;
        passage.depositedMeV = passage.energyInMeV - energy;
    }
    return passages;
}

}  // namespace vorn
