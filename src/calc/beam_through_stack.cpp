// A beam through layers, then its Bragg curve in the phantom.
#include "calc/beam_through_stack.h"

#include "text/number_text.h"

#include <stdexcept>
#include <string>

namespace vorn {

DepthDoseThroughStack depthDoseThroughStack(const std::vector<StackLayer>& stack,
                                            const PathLengthTable& phantom,
                                            const StragglingTable& phantomStraggling,
                                            double energyMeV, double stepGPerCm2,
                                            const DepthDoseModel& model)
{
    DepthDoseThroughStack result;
    result.energyInMeV = energyMeV;
    result.energySpreadInMeV = model.energySpreadMeV;
    std::vector<Layer> layers;
    std::vector<const StragglingTable*> straggling;
    layers.reserve(stack.size());
    straggling.reserve(stack.size());
    for (const StackLayer& layer : stack) {
        layers.push_back(layer.layer);
        straggling.push_back(layer.straggling);
    }
    result.passages = passLayers(energyMeV, layers);
    for (std::size_t i = 0; i < result.passages.size(); ++i) {
        const LayerPassage& passage = result.passages[i];
        if (passage.stopped) {
            throw std::invalid_argument("the beam stops in layer " + std::to_string(i + 1) +
                                        " of the stack (" + layers[i].material->materialName() +
                                        "), " + plainNumberText(passage.stopDepthGPerCm2) +
                                        " g/cm2 from its front face: nothing reaches the phantom");
        }
    }
    result.energySpreadsMeV =
        energySpreadsAfterLayers(result.passages, straggling, model.energySpreadMeV);
    result.energyOutMeV = result.passages.empty() ? energyMeV : result.passages.back().energyOutMeV;
    result.energySpreadOutMeV =
        result.passages.empty() ? model.energySpreadMeV : result.energySpreadsMeV.back();
    if (const auto problem = energySpreadProblem(result.energySpreadOutMeV, result.energyOutMeV)) {
        throw std::invalid_argument("behind the stack, " + *problem);
    }
    result.phantomModel = model;
    result.phantomModel.energySpreadMeV = result.energySpreadOutMeV;
    result.curve = computeDepthDose(phantom, phantomStraggling, result.energyOutMeV, stepGPerCm2,
                                    result.phantomModel);
    return result;
}

}  // namespace vorn
