// vorn-calc: reads the command line, asks the engine, and writes its report once it is whole.
#include "cli/calc_command.h"

#include "calc/depth_dose.h"
#include "calc/report.h"
#include "calc/units.h"
#include "calc/value_lines.h"
#include "cli/calc_options.h"
#include "engine/material.h"
#include "engine/queries.h"
#include "text/input_error.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace vorn {

namespace {

// What a command line asks for, resolved and read: the materials loaded once each, the values
// as a batch that reads standard input as it goes.
class Request {
public:
    Request(const CalcOptions& options, const CalcEnvironment& environment)
        : m_options(options), m_environment(environment)
    {
        m_search.dataFolders.assign(options.dataFolders.begin(), options.dataFolders.end());
        m_search.userFolder = environment.userFolder;
        m_search.candidates = environment.dataFolderCandidates;
        // The text format leaves the file's SHA-256 out, and a query of one material needs no
        // hash to tell its materials apart (slab and wet show a table of two folders with the
        // same name and bytes once).
        const CalcQuery query = options.subcommand->query;
        m_search.withSha256 = options.format != OutputFormat::Text || query == CalcQuery::Slab ||
                              query == CalcQuery::Wet;
        m_query.unit = options.unit;
        m_query.rangeKind = options.projected ? RangeKind::Projected : RangeKind::Csda;
        m_query.zOverAMolPerG = options.zOverA;
        m_query.energySpread = options.energySpread;
        if (options.energySpread) {
            try {
                parseEnergySpread(*options.energySpread, 1);
            } catch (const QuantityError& error) {
                throw Error(ErrorKind::Usage, "--energy-spread: " + std::string(error.what()));
            }
        }
        m_query.depthStep = options.step;
    }

    Report report()
    {
        const CalcQuery query = m_options.subcommand->query;
        if (query == CalcQuery::Materials) {
            std::vector<std::string> notListed;
            Report report = materialsQuery(m_search, notListed);
            for (const std::string& line : notListed) {
                warnings += "vorn-calc: " + line + "\n";
            }
            return report;
        }
        if (query == CalcQuery::Slab || query == CalcQuery::Wet) {
            // Layers are read before the energies: a misspelt layer is a usage error even when
            // the energies come from standard input.
            const std::vector<QueryLayer> layers = queryLayers();
            ValueBatch energies = batch(0, 1, Quantity::Energy);
            if (query == CalcQuery::Slab) {
                return slabQuery(layers, energies, m_query);
            }
            const Material& water =
                namedOrBracketed(m_options.water.value_or(std::string(kDefaultWaterName)));
            return wetQuery(layers, water, energies, m_query);
        }
        const Material& m = commandMaterial();
        const std::size_t first = namedFirst() ? 1 : 0;
        if (query == CalcQuery::Table) {
            return tableQuery(m, m_query);
        }
        if (query == CalcQuery::Bragg || query == CalcQuery::Let) {
            BraggBeam beam;
            beam.let = m_options.let;
            beam.falloff = m_options.falloff;
            beam.distalDepth = m_options.r80 ? m_options.r80 : m_options.r90;
            beam.level = m_options.r90 ? DistalLevel::R90 : DistalLevel::R80;
            if (m_options.through) {
                beam.through = queryLayers(first + 1);
                beam.throughTexts.assign(m_options.values.begin() + first + 1,
                                         m_options.values.end());
            }
            std::optional<QuantityLine> energy;
            if (!beam.distalDepth) {
                energy = oneEnergy(first, query == CalcQuery::Let ? "let" : "bragg");
            }
            if (query == CalcQuery::Let) {
                return letQuery(m, *energy, m_query);
            }
            return braggQuery(m, energy, beam, m_query).report;
        }
        if (query == CalcQuery::Sobp) {
            return sobpQuery(m, *m_options.from, *m_options.to, m_options.curve, m_query);
        }
        const Quantity quantity = query == CalcQuery::Energy ? Quantity::Range : Quantity::Energy;
        ValueBatch values = batch(first, m_options.values.size(), quantity);
        switch (query) {
            case CalcQuery::Stopping:
                return stoppingQuery(m, values, m_query);
            case CalcQuery::Range:
                return rangeQuery(m, values, m_query);
            case CalcQuery::Energy:
                return energyQuery(m, values, m_query);
            default:
                return stragglingQuery(m, values, m_query);
        }
    }

    std::string warnings;

private:
    // The arguments from index first to before last as values; "-" stands for the lines of
    // standard input.
    ValueBatch batch(std::size_t first, std::size_t last, Quantity quantity)
    {
        ValueBatch values;
        for (std::size_t i = first; i < last; ++i) {
            const std::string& text = m_options.values[i];
            if (text == "-") {
                m_stdin = std::make_unique<QuantityLineReader>(
                    m_environment.readStandardInput
                        ? m_environment.readStandardInput
                        : ByteReader([](char*, std::size_t) { return 0L; }),
                    quantity, std::string(kStandardInputLabel));
                if (ionEnergies(quantity)) {
                    m_stdin->readIonEnergies();
                }
                values.addStream(*m_stdin);
                continue;
            }
            try {
                values.add(ionEnergies(quantity) ? parseIonEnergy(text)
                                                 : parseQuantity(text, quantity));
            } catch (const QuantityError& error) {
                throw Error(ErrorKind::Usage, error.what());
            }
        }
        return values;
    }

    // Energies of an ion are read with their unit, per nucleon or total.
    bool ionEnergies(Quantity quantity) const
    {
        return quantity == Quantity::Energy && m_options.projectile.chargeNumber > 1;
    }

    // The one energy at index first: typed, or the one line of standard input.
    QuantityLine oneEnergy(std::size_t first, const std::string& command)
    {
        ValueBatch given = batch(first, first + 1, Quantity::Energy);
        const std::optional<QuantityLine> energy = given.next();
        std::size_t count = energy ? 1 : 0;
        while (given.next()) {
            ++count;
        }
        if (count != 1) {
            throw Error(ErrorKind::Usage, command + " takes one energy; standard input gave " +
                                              std::to_string(count));
        }
        return *energy;
    }

    // The material a name in the command line names, loaded once however many layers use it.
    const Material& material(const std::string& name)
    {
        MaterialRef ref;
        ref.name = name;
        return material(ref);
    }

    const Material& material(MaterialRef ref)
    {
        ref.projectile = m_options.projectile;
        const std::string key = ref.text();
        auto found = m_materials.find(key);
        if (found == m_materials.end()) {
            auto loaded = std::make_unique<Material>(resolveMaterial(ref, m_search));
            for (const std::string& warning : loaded->warnings) {
                warnings += "vorn-calc: warning: " + warning + "\n";
            }
            found = m_materials.emplace(key, std::move(loaded)).first;
        }
        return *found->second;
    }

    // A material by its name, or in brackets by the options of the command line
    // ("[--formula C8H8 --density 1.05]", "[PMMA --density 1.18]").
    const Material& namedOrBracketed(const std::string& text)
    {
        return material(namedOrBracketedMaterial(text));
    }

    // The material of a subcommand that takes one: computed from --formula and the like, else
    // named by the first value.
    const Material& commandMaterial()
    {
        MaterialRef ref = m_options.material.value_or(MaterialRef{});
        if (namedFirst()) {
            ref.name = m_options.values[0];
        }
        return material(ref);
    }

    // The first value names the material (it is not computed from a composition).
    bool namedFirst() const { return !(m_options.material && m_options.material->composition); }

    // The layers MATERIAL:THICKNESS from the value at index first on (slab, wet: the second).
    std::vector<QueryLayer> queryLayers(std::size_t first = 1)
    {
        std::vector<QueryLayer> layers;
        for (std::size_t i = first; i < m_options.values.size(); ++i) {
            const LayerText layer = readLayerText(m_options.values[i]);
            layers.push_back({&material(layer.material), layer.thickness});
        }
        return layers;
    }

    const CalcOptions& m_options;
    const CalcEnvironment& m_environment;
    MaterialSearch m_search;
    QueryOptions m_query;
    std::map<std::string, std::unique_ptr<Material>> m_materials;
    std::unique_ptr<QuantityLineReader> m_stdin;
};

std::string usageMessage(const std::string& message)
{
    return "vorn-calc: " + message + "\nTry 'vorn-calc --help'.\n";
}

}  // namespace

std::string_view calcVersion()
{
    return VORN_VERSION;
}

int runCalc(const std::vector<std::string>& arguments, const CalcEnvironment& environment,
            const ReportWriter& out, std::string& err)
{
    CalcOptions options;
    try {
        options = parseCalcOptions(arguments);
    } catch (const Error& error) {
        err += usageMessage(error.what());
        return 2;
    }
    if (options.help) {
        out(calcUsage());
        return 0;
    }
    if (options.version) {
        out("vorn-calc " + std::string(calcVersion()) + "\n");
        return 0;
    }
    std::string warnings;
    try {
        Request request(options, environment);
        Report report;
        try {
            report = request.report();
        } catch (...) {
            warnings = request.warnings;
            throw;
        }
        err += request.warnings;
        // Everything is computed and checked: only now is anything written.
        writeReport(report, options.format, calcVersion(), out);
        return 0;
    } catch (const Error& error) {
        err += warnings;
        err += error.kind() == ErrorKind::Usage ? usageMessage(error.what())
                                                : "vorn-calc: " + std::string(error.what()) + "\n";
        return exitStatus(error.kind());
    } catch (const std::exception& error) {
        err += warnings + "vorn-calc: " + error.what() + "\n";
        return 1;
    }
}

CalcOutcome runCalc(const std::vector<std::string>& arguments, const CalcEnvironment& environment)
{
    CalcOutcome outcome;
    std::string out;
    outcome.status = runCalc(
        arguments, environment, [&out](std::string_view piece) { out += piece; }, outcome.err);
    if (outcome.status == 0) {
        outcome.out = std::move(out);
    }
    return outcome;
}

ByteReader textReader(std::string text)
{
    auto shared = std::make_shared<std::pair<std::string, std::size_t>>(std::move(text), 0);
    return [shared](char* buffer, std::size_t size) {
        auto& [bytes, position] = *shared;
        const std::size_t count = std::min(size, bytes.size() - position);
        bytes.copy(buffer, count, position);
        position += count;
        return static_cast<long>(count);
    };
}

}  // namespace vorn
