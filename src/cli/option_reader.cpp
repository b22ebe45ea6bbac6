// The command-line reader on CLI11: CLI11 splits the arguments; the messages are ours.
#include "cli/option_reader.h"

#include "text/edit_distance.h"
#include "text/input_error.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

namespace vorn {

namespace {

[[noreturn]] void refuse(const std::string& message)
{
    throw Error(ErrorKind::Usage, message);
}

[[noreturn]] void refuseUnknown(const std::string& argument, std::span<const OptionEntry> known)
{
    const std::string name = argument.substr(0, argument.find('='));
    std::string message = name + ": unknown option";
    if (const std::optional<std::string> nearest = nearestOption(name, known)) {
        message += "; did you mean " + *nearest + "?";
    } else if (name.size() > 1 && name[1] != '-') {
        message += " (a value that begins with '-' comes after --)";
    }
    refuse(message);
}

}  // namespace

std::optional<std::string> ReadCommandLine::value(std::string_view name) const
{
    const auto found = options.find(name);
    if (found == options.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second.back();
}

std::vector<std::string> ReadCommandLine::values(std::string_view name) const
{
    const auto found = options.find(name);
    return found == options.end() ? std::vector<std::string>() : found->second;
}

std::vector<std::string> ReadCommandLine::given() const
{
    std::vector<std::string> names;
    for (const auto& [name, values] : options) {
        names.push_back(name);
    }
    return names;
}

std::optional<std::string> nearestOption(std::string_view name, std::span<const OptionEntry> known)
{
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    for (const OptionEntry& entry : known) {
        const std::size_t distance = editDistance(name, entry.name);
        if (!best || distance < bestDistance) {
            best = std::string(entry.name);
            bestDistance = distance;
        }
    }
    // A slip of a character or two, not another word.
    if (best && bestDistance <= std::max<std::size_t>(2, name.size() / 4)) {
        return best;
    }
    return std::nullopt;
}

ReadCommandLine readCommandLine(const std::vector<std::string>& arguments,
                                std::span<const OptionEntry> known)
{
    CLI::App app;
    app.set_help_flag();
    app.allow_extras(true);
    ReadCommandLine read;
    // CLI11 keeps each option's values and flags' counts in variables of ours.
    std::vector<std::unique_ptr<std::vector<std::string>>> values;
    std::vector<std::unique_ptr<bool>> flags;
    std::vector<std::pair<const OptionEntry*, CLI::Option*>> options;
    for (const OptionEntry& entry : known) {
        CLI::Option* option = nullptr;
        if (entry.takesValue) {
            values.push_back(std::make_unique<std::vector<std::string>>());
            option = app.add_option(std::string(entry.name), *values.back());
            option->allow_extra_args(false);
            option->multi_option_policy(entry.repeatable ? CLI::MultiOptionPolicy::TakeAll
                                                         : CLI::MultiOptionPolicy::Throw);
        } else {
            flags.push_back(std::make_unique<bool>(false));
            option = app.add_flag(std::string(entry.name), *flags.back());
        }
        options.emplace_back(&entry, option);
    }
    app.add_option("arguments", read.positional);
    // CLI11 reads the arguments from the back.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& error) {
        const std::string what = error.what();
        const std::string name = what.substr(0, what.find(':'));
        if (what.find("At Most") != std::string::npos) {
            refuse(name + " is given twice");
        }
        refuse("the option " + name + " needs a value");
    } catch (const CLI::ParseError& error) {
        refuse(error.what());
    }
    for (const std::string& extra : app.remaining()) {
        if (extra != "--") {
            refuseUnknown(extra, known);
        }
    }
    std::size_t valueIndex = 0;
    std::size_t flagIndex = 0;
    for (const auto& [entry, option] : options) {
        if (entry->takesValue) {
            const std::vector<std::string>& given = *values[valueIndex++];
            if (!entry->repeatable && option->count() > 1) {
                refuse(std::string(entry->name) + " is given twice");
            }
            if (option->count() > 0) {
                read.options[std::string(entry->name)] = given;
            }
        } else if (*flags[flagIndex++]) {
            if (option->count() > 1) {
                refuse(std::string(entry->name) + " is given twice");
            }
            read.options[std::string(entry->name)] = {};
        }
    }
    return read;
}

}  // namespace vorn
