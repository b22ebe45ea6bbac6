// Water-equivalent thickness from the ranges of a layer's material and of water.
#include "calc/water_equivalent.h"

#include "calc/range_table.h"
#include "text/number_text.h"

namespace vorn {

WaterEquivalentPath waterEquivalent(double energyMeV, const std::vector<WetLayer>& layers,
                                    const WetMaterial& water)
{
    std::vector<Layer> stack;
    stack.reserve(layers.size());
    for (const WetLayer& layer : layers) {
        stack.push_back({layer.material->paths, layer.thicknessGPerCm2});
    }
    const std::vector<LayerPassage> passages = passLayers(energyMeV, stack);
    const PathLengthTable& waterPaths = *water.paths;
    const auto waterRange = [&](double energy) {
        return energy < waterPaths.firstEnergyMeV()
                   ? 0
                   : waterPaths.rangeInSpan(RangeKind::Csda, energy);
    };

    WaterEquivalentPath path;
    path.layers.resize(layers.size());
    for (std::size_t i = 0; i < layers.size() && passages[i].reached; ++i) {
        const LayerPassage& passage = passages[i];
        const double energy = passage.energyInMeV;
        if (energy > waterPaths.lastEnergyMeV()) {
            const std::string entering =
                i == 0 ? std::string() : " (entering layer " + std::to_string(i + 1) + ")";
            throw OutOfSpanError(outOfSpanMessage(
                plainNumberText(energy) + " MeV" + entering, "the table", waterPaths.materialName(),
                waterPaths.firstEnergyMeV(), waterPaths.lastEnergyMeV(), "MeV"));
        }
        const WetMaterial& material = *layers[i].material;
        const PathLengthTable& paths = *material.paths;
        LayerWaterEquivalent& out = path.layers[i];
        out.passage = passage;
        if (energy >= paths.firstEnergyMeV()) {
            const double s = paths.stoppingPower(energy);
            const double sWater = waterPaths.stoppingPower(energy);
            out.relativeStoppingPower =
                material.densityGPerCm3 * s / (water.densityGPerCm3 * sWater);
            out.thinLayerWetCm = layers[i].thicknessGPerCm2 * s / sWater / water.densityGPerCm3;
        }
        const double waterIn = waterRange(energy);
        out.wetCm = (passage.stopped ? waterIn : waterIn - waterRange(passage.energyOutMeV)) /
                    water.densityGPerCm3;
        path.weplCm += out.wetCm;
        path.stopped = passage.stopped;
    }
    return path;
}

}  // namespace vorn
