// Reading a layer MATERIAL:THICKNESS, and a material in brackets with the options that give one.
#include "engine/layer_text.h"

#include "tables/material_options.h"
#include "text/decimal_text.h"
#include "text/edit_distance.h"
#include "text/input_error.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace vorn {

namespace {

constexpr std::array<std::string_view, 7> kMaterialOptionNames{
    "--element", "--formula", "--mass-fractions", "--density", "--phase", "--I", "--name"};

[[noreturn]] void refuse(const std::string& message)
{
    throw Error(ErrorKind::Usage, message);
}

// "--densty: unknown option; did you mean --density?", as the command line says it.
[[noreturn]] void refuseUnknown(const std::string& name)
{
    std::string message = name + ": unknown option";
    std::optional<std::string_view> best;
    std::size_t bestDistance = 0;
    for (const std::string_view known : kMaterialOptionNames) {
        const std::size_t distance = editDistance(name, known);
        if (!best || distance < bestDistance) {
            best = known;
            bestDistance = distance;
        }
    }
    if (best && bestDistance <= std::max<std::size_t>(2, name.size() / 4)) {
        message += "; did you mean " + std::string(*best) + "?";
    } else if (name.size() > 1 && name[1] != '-') {
        message += " (a value that begins with '-' comes after --)";
    }
    refuse(message);
}

bool isNumber(std::string_view text)
{
    double value = 0;
    return readDecimal(text, value) != DecimalRead::NotANumber;
}

// The words in brackets: the options as "--name=value", each once, and the other words.
struct BracketWords {
    std::vector<std::string> options;
    std::vector<std::string> names;  // of the options given
    std::vector<std::string> positional;

    bool has(std::string_view name) const
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

BracketWords readWords(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t", position);
        if (begin == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find_first_of(" \t", begin), text.size());
        words.emplace_back(text.substr(begin, end - begin));
        position = end;
    }
    BracketWords read;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.size() < 2 || word[0] != '-' || isNumber(word)) {
            read.positional.push_back(word);
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        if (std::find(kMaterialOptionNames.begin(), kMaterialOptionNames.end(), name) ==
            kMaterialOptionNames.end()) {
            refuseUnknown(name);
        }
        if (read.has(name)) {
            refuse(name + " is given twice");
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size() &&
                   (words[i + 1].size() < 2 || words[i + 1][0] != '-' || isNumber(words[i + 1]))) {
            value = words[++i];
        } else {
            refuse("the option " + name + " needs a value");
        }
        read.names.push_back(name);
        read.options.push_back(name + "=" + value);
    }
    return read;
}

// The material that the options in brackets give; nothing when there are none.
std::optional<MaterialRef> materialOptions(const BracketWords& read)
{
    return materialOfOptionWords(read.options);
}

}  // namespace

std::span<const std::string_view> materialOptionNames()
{
    return kMaterialOptionNames;
}

std::optional<MaterialRef> materialOfOptionWords(std::vector<std::string> words)
{
    if (words.empty()) {
        return std::nullopt;
    }
    const auto has = [&words](std::string_view name) {
        return std::any_of(words.begin(), words.end(), [name](const std::string& word) {
            return word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
                   word[name.size()] == '=';
        });
    };
    MaterialRef ref;
    try {
        if (has("--element") || has("--formula") || has("--mass-fractions")) {
            ref.composition = takeCompositionOptions(words);
            return ref;
        }
        const auto density = std::find_if(words.begin(), words.end(), [](const std::string& w) {
            return w.rfind("--density=", 0) == 0;
        });
        if (density != words.end()) {
            const std::string given = *density;
            words.erase(density);
            // Any of --phase, --I, --name alone is refused here, as a composition's would be.
            takeCompositionOptions(words);
            // The density is checked as a composition's is.
            std::vector<std::string> check{"--formula=H", given};
            ref.densityGPerCm3 = takeCompositionOptions(check)->densityGPerCm3;
            return ref;
        }
        takeCompositionOptions(words);
    } catch (const MaterialOptionError& error) {
        refuse(error.what());
    }
    return std::nullopt;
}

MaterialRef bracketedMaterial(std::string_view text)
{
    const BracketWords read = readWords(text);
    std::optional<MaterialRef> ref = materialOptions(read);
    std::string name;
    for (const std::string& word : read.positional) {
        name += (name.empty() ? "" : " ") + word;
    }
    if (ref && ref->composition) {
        if (!name.empty()) {
            refuse("the layer [" + std::string(text) + "] names a material and gives one (" + name +
                   ")");
        }
        return *ref;
    }
    if (name.empty()) {
        refuse("the layer [" + std::string(text) + "] names no material");
    }
    MaterialRef named = ref.value_or(MaterialRef{});
    named.name = name;
    return named;
}

MaterialRef namedOrBracketedMaterial(std::string_view text)
{
    const bool opens = !text.empty() && text.front() == '[';
    const bool closes = !text.empty() && text.back() == ']';
    if (opens && closes && text.size() >= 2) {
        return bracketedMaterial(text.substr(1, text.size() - 2));
    }
    if (opens) {
        refuse("the material '" + std::string(text) + "' opens a bracket '[' that no ']' closes");
    }
    if (closes && text.find('[') == std::string_view::npos) {
        refuse("the material '" + std::string(text) + "' closes a bracket ']' that no '[' opens");
    }
    MaterialRef named;
    named.name = std::string(text);
    return named;
}

LayerText readLayerText(const std::string& text)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw Error(ErrorKind::Usage, "the layer '" + text + "' is not MATERIAL:THICKNESS");
    }
    LayerText layer;
    try {
        layer.thickness = parseQuantity(std::string_view(text).substr(colon + 1), Quantity::Range);
    } catch (const QuantityError& error) {
        throw Error(ErrorKind::Usage, "the layer '" + text + "': " + error.what());
    }
    if (layer.thickness.value < 0) {
        throw Error(ErrorKind::Usage, "the layer '" + text + "' has a thickness below zero");
    }
    layer.material = namedOrBracketedMaterial(std::string_view(text).substr(0, colon));
    return layer;
}

}  // namespace vorn
