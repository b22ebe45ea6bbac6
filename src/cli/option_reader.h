// The one reader of the command line of vorn-calc and vorn-tables: options anywhere, as
// "--opt value" or "--opt=value", "--" ending them, and every fault a usage error that says
// what is wrong ("--densty: unknown option; did you mean --density?").
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// An option a program knows.
struct OptionEntry {
    std::string_view name;    // "--density"
    bool takesValue = true;   // false for a flag such as --projected
    bool repeatable = false;  // --data DIR may be given several times
};

// The command line as read: the arguments that are not options in their order, and the value
// of each option given (a flag's is empty), in the order given.
struct ReadCommandLine {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>, std::less<>> options;

    bool has(std::string_view name) const { return options.find(name) != options.end(); }
    std::optional<std::string> value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;
    // The options given, by name, for checks of which apply.
    std::vector<std::string> given() const;
};

// Reads arguments (without the program's name) against the options a program knows. A value
// that begins with '-' is read as a value where it is a number ("--density -1", "-5"). Throws
// Error (usage) for an unknown option (with the nearest known one), an option without its
// value, or an option given twice that is not repeatable.
ReadCommandLine readCommandLine(const std::vector<std::string>& arguments,
                                std::span<const OptionEntry> known);

// The known option nearest to name by edit distance, when near enough to be a typing slip.
std::optional<std::string> nearestOption(std::string_view name, std::span<const OptionEntry> known);

}  // namespace vorn
