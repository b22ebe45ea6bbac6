// Reading vorn-calc's command line; every refusal names the argument that is wrong.
#include "cli/calc_options.h"

#include "text/decimal_text.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace vorn {

namespace {

struct SubcommandShape {
    std::string_view name;
    bool materialFirst;  // the first value is a MATERIAL (or a computed material stands for it)
    std::size_t minimumValues;    // besides the MATERIAL
    std::size_t maximumValues;    // besides the MATERIAL
    std::string_view valuesText;  // those values, for the message when the count is wrong
};

constexpr std::size_t kAny = static_cast<std::size_t>(-1);

constexpr std::array<SubcommandShape, 9> kSubcommands{{
    {"materials", false, 0, 0, "no values"},
    {"stopping", true, 1, kAny, "one or more energies"},
    {"range", true, 1, kAny, "one or more energies"},
    {"energy", true, 1, kAny, "one or more ranges"},
    {"slab", false, 2, kAny, "an energy and one or more layers MATERIAL:THICKNESS"},
    {"table", true, 0, 0, "no values"},
    {"wet", false, 2, kAny, "an energy and one or more layers MATERIAL:THICKNESS"},
    {"straggling", true, 1, kAny, "one or more energies"},
    {"bragg", true, 1, 1, "one energy"},
}};

// Which subcommands take an option; every other one refuses it.
void checkApplies(bool given, std::string_view option, const std::string& subcommand,
                  std::initializer_list<std::string_view> subcommands)
{
    if (!given) {
        return;
    }
    for (const std::string_view name : subcommands) {
        if (name == subcommand) {
            return;
        }
    }
    std::string list;
    for (const std::string_view name : subcommands) {
        list += list.empty() ? "" : ", ";
        list += name;
    }
    throw UsageError(std::string(option) + " applies to " + list + " only");
}

const SubcommandShape* findSubcommand(std::string_view name)
{
    for (const SubcommandShape& shape : kSubcommands) {
        if (shape.name == name) {
            return &shape;
        }
    }
    return nullptr;
}

std::string knownSubcommands(bool materialFirstOnly = false)
{
    std::string list;
    for (const SubcommandShape& shape : kSubcommands) {
        if (materialFirstOnly && !shape.materialFirst) {
            continue;
        }
        if (!list.empty()) {
            list += ", ";
        }
        list += shape.name;
    }
    return list;
}

// The values a subcommand takes, for the message when their count is wrong.
std::string valuesWanted(const SubcommandShape& shape, const CalcOptions& options)
{
    if (!shape.materialFirst) {
        return std::string(shape.valuesText);
    }
    if (options.composition) {
        return std::string(shape.valuesText) + " (its material is the one " +
               compositionOptionName(*options.composition) + " gives)";
    }
    if (shape.maximumValues == 0) {
        return "one material";
    }
    return "a material and " + std::string(shape.valuesText);
}

bool asksForHelpOrVersion(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "--help" || argument == "-h" || argument == "--version";
    });
}

// Takes the options of a computed material out of the arguments before "--"; a fault in them is
// a usage error unless --help or --version is asked for, which then wins.
std::optional<CompositionOptions> takeComputedMaterial(std::vector<std::string>& arguments)
{
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    std::vector<std::string> options(arguments.begin(), end);
    std::optional<CompositionOptions> composition;
    try {
        composition = takeCompositionOptions(options);
    } catch (const MaterialOptionError& error) {
        if (!asksForHelpOrVersion(options)) {
            throw UsageError(error.what());
        }
        std::erase_if(arguments, [](const std::string& argument) {
            return argument != "--help" && argument != "-h" && argument != "--version";
        });
        return std::nullopt;
    }
    options.insert(options.end(), end, arguments.end());
    arguments = std::move(options);
    return composition;
}

OutputFormat formatNamed(const std::string& name)
{
    if (name == "text") {
        return OutputFormat::Text;
    }
    if (name == "csv") {
        return OutputFormat::Csv;
    }
    if (name == "tsv") {
        return OutputFormat::Tsv;
    }
    if (name == "json") {
        return OutputFormat::Json;
    }
    throw UsageError("unknown format '" + name + "'; known: text, csv, tsv, json");
}

}  // namespace

std::optional<Quantity> unitQuantity(const std::string& subcommand)
{
    if (subcommand == "stopping" || subcommand == "table") {
        return Quantity::Stopping;
    }
    if (subcommand == "range" || subcommand == "energy" || subcommand == "slab" ||
        subcommand == "wet" || subcommand == "straggling" || subcommand == "bragg") {
        return Quantity::Range;
    }
    return std::nullopt;
}

std::string compositionOptionName(const CompositionOptions& composition)
{
    switch (composition.kind) {
        case CompositionOptions::Kind::Element:
            return "--element";
        case CompositionOptions::Kind::Formula:
            return "--formula";
        case CompositionOptions::Kind::MassFractions:
            break;
    }
    return "--mass-fractions";
}

CalcOptions parseCalcOptions(const std::vector<std::string>& commandLine)
{
    CalcOptions options;
    std::vector<std::string> arguments = commandLine;
    options.composition = takeComputedMaterial(arguments);
    std::optional<std::string> unitText;
    std::optional<std::string> formatText;
    std::optional<std::string> zOverAText;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument == "-" || argument.empty() || argument.front() != '-') {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        if (argument == "--projected") {
            options.projected = true;
            continue;
        }
        // Options with a value: "--name value" or "--name=value".
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::optional<std::string>* target = nullptr;
        if (name == "--data") {
            target = &options.dataFolder;
        } else if (name == "--unit") {
            target = &unitText;
        } else if (name == "--format") {
            target = &formatText;
        } else if (name == "--water") {
            target = &options.water;
        } else if (name == "--z-over-a") {
            target = &zOverAText;
        } else if (name == "--energy-spread") {
            target = &options.energySpread;
        } else if (name == "--step") {
            target = &options.step;
        } else {
            throw UsageError("unknown option '" + argument + "'");
        }
        if (equals != std::string::npos) {
            *target = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            *target = arguments[++i];
        } else {
            throw UsageError("the option " + name + " needs a value");
        }
        if (target == &options.dataFolder) {
            options.dataFolders.push_back(*options.dataFolder);
        }
    }
    if (formatText) {
        options.format = formatNamed(*formatText);
    }
    if (options.help || options.version) {
        return options;
    }
    if (positional.empty()) {
        throw UsageError("no subcommand; one of " + knownSubcommands() + " is expected");
    }
    options.subcommand = positional.front();
    options.values.assign(positional.begin() + 1, positional.end());
    const SubcommandShape* shape = findSubcommand(options.subcommand);
    if (shape == nullptr) {
        throw UsageError("unknown subcommand '" + options.subcommand +
                         "'; known: " + knownSubcommands());
    }
    if (options.composition && !shape->materialFirst) {
        const std::string option = compositionOptionName(*options.composition);
        throw UsageError(option + " gives the material of " + knownSubcommands(true) + " only" +
                         (shape->minimumValues > 0
                              ? "; a layer names a table of the data folder, which vorn-tables " +
                                    option + " ... --out DIR writes"
                              : ""));
    }
    const std::size_t materials = shape->materialFirst && !options.composition ? 1 : 0;
    const std::size_t count = options.values.size();
    if (count < materials + shape->minimumValues || count - materials > shape->maximumValues) {
        throw UsageError(options.subcommand + " takes " + valuesWanted(*shape, options));
    }
    if (options.projected && options.subcommand != "energy") {
        throw UsageError("--projected applies to the energy subcommand only");
    }
    const std::string& command = options.subcommand;
    checkApplies(options.water.has_value(), "--water", command, {"wet"});
    checkApplies(zOverAText.has_value(), "--z-over-a", command, {"straggling", "bragg", "slab"});
    checkApplies(options.energySpread.has_value(), "--energy-spread", command, {"slab", "bragg"});
    checkApplies(options.step.has_value(), "--step", command, {"bragg"});
    if (zOverAText) {
        double value = 0;
        if (readDecimal(*zOverAText, value) != DecimalRead::Number || !(value > 0) || value > 1) {
            throw UsageError("--z-over-a '" + *zOverAText +
                             "': electrons per unit mass in mol/g, above 0 and at most 1 "
                             "(hydrogen's 0.992)");
        }
        options.zOverA = value;
    }
    if (unitText) {
        const std::optional<Quantity> quantity = unitQuantity(options.subcommand);
        if (!quantity) {
            throw UsageError("--unit does not apply to " + options.subcommand);
        }
        options.unit = findUnit(*quantity, *unitText);
        if (options.unit == nullptr) {
            throw UsageError("unknown unit '" + *unitText + "' for " + options.subcommand +
                             "; known: " + unitSymbolList(*quantity));
        }
    }
    std::size_t stdinValues = 0;
    for (const std::string& value : options.values) {
        stdinValues += value == "-" ? 1 : 0;
    }
    if (stdinValues > 1) {
        throw UsageError("standard input ('-') can be read only once");
    }
    return options;
}

}  // namespace vorn
