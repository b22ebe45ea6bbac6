// Water-equivalent thickness from the path lengths of a layer's material and of water.
#include "calc/water_equivalent.h"

#include "calc/range_table.h"
#include "text/number_text.h"

#include <algorithm>
#include <stdexcept>

namespace vorn {

namespace {

void checkBelowTop(const PathLengthTable& paths, double energyMeV, const std::string& what)
{
    if (energyMeV > paths.lastEnergyMeV()) {
        throw OutOfSpanError(outOfSpanMessage(
            plainNumberText(energyMeV) + " MeV" + what, "the table", paths.materialName(),
            paths.firstEnergyMeV(), paths.lastEnergyMeV(), "MeV"));
    }
}

}  // namespace

WaterEquivalentPath waterEquivalent(double energyMeV, const std::vector<WetLayer>& layers,
                                    const WetMaterial& water)
{
    for (const WetLayer& layer : layers) {
        if (!(layer.thicknessGPerCm2 >= 0)) {
            throw std::invalid_argument("a layer's thickness must not be below zero");
        }
    }
    if (!layers.empty()) {
        const PathLengthTable& first = *layers.front().material->paths;
        if (energyMeV < first.firstEnergyMeV()) {
            throw OutOfSpanError(outOfSpanMessage(plainNumberText(energyMeV) + " MeV", "the table",
                                                  first.materialName(), first.firstEnergyMeV(),
                                                  first.lastEnergyMeV(), "MeV"));
        }
    }
    const PathLengthTable& waterPaths = *water.paths;

    WaterEquivalentPath path;
    path.layers.resize(layers.size());
    double energy = energyMeV;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const WetMaterial& material = *layers[i].material;
        const PathLengthTable& paths = *material.paths;
        const double thickness = layers[i].thicknessGPerCm2;
        const std::string entering =
            i == 0 ? std::string() : " (entering layer " + std::to_string(i + 1) + ")";
        checkBelowTop(paths, energy, entering);
        checkBelowTop(waterPaths, energy, entering);

        LayerWaterEquivalent& out = path.layers[i];
        LayerPassage& passage = out.passage;
        passage.reached = true;
        passage.energyInMeV = energy;
        const double waterIn = waterPaths.pathGPerCm2(energy);
        if (energy >= paths.firstEnergyMeV()) {
            const double s = paths.stoppingPower(energy);
            const double sWater = waterPaths.stoppingPower(energy);
            out.relativeStoppingPower =
                material.densityGPerCm3 * s / (water.densityGPerCm3 * sWater);
            out.thinLayerWetCm = thickness * s / sWater / water.densityGPerCm3;
        }
        const double pathIn = energy < paths.firstEnergyMeV() ? 0 : paths.pathGPerCm2(energy);
        const double residual = pathIn - thickness;
        if (residual < 0 || energy < paths.firstEnergyMeV()) {
            passage.stopped = true;
            passage.stopDepthGPerCm2 = std::min(pathIn + paths.firstRangeGPerCm2(), thickness);
            passage.depositedMeV = energy;
            out.wetCm = (waterIn + waterPaths.firstRangeGPerCm2()) / water.densityGPerCm3;
            path.weplCm += out.wetCm;
            path.stopped = true;
            break;
        }
        // No layer, no loss: not even the rounding of a lookup and its inverse.
        energy = thickness == 0 ? energy : paths.energyMeV(residual);
        passage.energyOutMeV = energy;
        passage.depositedMeV = passage.energyInMeV - energy;
        out.wetCm = (waterIn - waterPaths.pathGPerCm2(energy)) / water.densityGPerCm3;
        path.weplCm += out.wetCm;
    }
    return path;
}

}  // namespace vorn
