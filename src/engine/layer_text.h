// One layer as a user writes it, MATERIAL:THICKNESS: the syntax slab, wet and bragg --through
// take on the command line and the depth-dose window takes in its stack field.
#pragma once

#include "calc/units.h"
#include "engine/material.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A material as a layer writes it in brackets, "[--formula C8H8 --density 1.05]" or
// "[PMMA --density 1.18]", with the options of vorn-calc's command line that give a material
// (--element, --formula, --mass-fractions, --density, --phase, --I, --name). Throws Error
// (usage).
MaterialRef bracketedMaterial(std::string_view words);

// The material a text names where a layer's, --water's or a front end's material stands: in
// brackets (as bracketedMaterial reads them) or a name. A text that opens a bracket and does
// not close it, or closes one it did not open, is refused (Error, usage) rather than looked
// up as a name no material has.
MaterialRef namedOrBracketedMaterial(std::string_view text);

// The options of the command line that give a material: --element, --formula,
// --mass-fractions, --density, --phase, --I, --name.
std::span<const std::string_view> materialOptionNames();

// The material that options as "--name=value" words give: --element, --formula or
// --mass-fractions (with --density, --phase, --I and --name) a composition, --density alone a
// named material's own density; nothing when there are no words. Throws Error (usage) for
// options that give no material, as the command line and the brackets of a layer say it.
std::optional<MaterialRef> materialOfOptionWords(std::vector<std::string> words);

// One layer as slab, wet and bragg --through take it, MATERIAL:THICKNESS: a material named or
// in brackets, and its thickness (a mass per area, or a length of the material).
struct LayerText {
    MaterialRef material;
    QuantityText thickness{};
};
// Reads "PMMA:4cm" or "[PMMA --density 1.18]:4cm". Throws Error (usage) for a text that is not
// MATERIAL:THICKNESS, a thickness that cannot be read or is below zero, or brackets that make
// no material.
LayerText readLayerText(const std::string& text);

}  // namespace vorn
