// The questions Vorn answers, one function each: typed inputs in, one report out. vorn-calc
// prints these reports; the windows draw, copy and save them.
#pragma once

#include "calc/beam_fit.h"
#include "calc/depth_dose.h"
#include "calc/range_table.h"
#include "calc/report.h"
#include "calc/units.h"
#include "calc/value_lines.h"
#include "engine/material.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The depth step of a depth-dose curve unless one is given: 0.1 mm of the material.
inline constexpr double kDefaultDepthStepMm = 0.1;
// A curve of more depths than this is a mistyped step rather than a wish.
inline constexpr double kMaxDepths = 1e6;
// A curve the default step would write in fewer depths than this (a beam of a few MeV, whose
// range is a fraction of a millimetre) gets a finer step: about four depths per sigma of range
// straggling, enough to show its peak.
inline constexpr double kMinDepths = 400;

// The values of a batch query in their order: values typed on the command line, and in the
// place of one the lines of a stream, read only when the batch reaches them. A batch is read
// once, value by value, and never held whole.
class ValueBatch {
public:
    void add(QuantityText value);
    void addStream(QuantityLineReader& reader);
    // The next value (line 0 for a typed value), or nothing after the last.
    std::optional<QuantityLine> next();

private:
    struct Item {
        std::optional<QuantityText> value;
        QuantityLineReader* stream = nullptr;
    };
    std::vector<Item> m_items;
    std::size_t m_next = 0;
};

// What a query takes besides its material and values.
struct QueryOptions {
    // The unit of the output's stopping powers (stopping, table) or lengths (the others);
    // nullptr: the base unit, or cm for wet and bragg.
    const Unit* unit = nullptr;
    RangeKind rangeKind = RangeKind::Csda;  // energy: which range the values are
    // Z/A in mol/g for a material whose composition is not known (straggling, bragg, slab).
    std::optional<double> zOverAMolPerG;
    // The beam's energy spread (slab, bragg): "1.5 MeV" or "1%" (calc/depth_dose.h).
    std::optional<std::string> energySpread;
    std::optional<QuantityText> depthStep;  // bragg; kDefaultDepthStepMm unless given
};

// One layer of slab and wet: its material and its thickness as given (a mass per area, or a
// length of the material).
struct QueryLayer {
    const Material* material = nullptr;
    QuantityText thickness{};
};

// Z/A and A of a material: of the composition it was computed from, or of a bundled material
// or a table Vorn computed (tables/material_nuclei.h); none when not known.
std::optional<MaterialNuclei> knownNuclei(const Material& material);

// Every material file of the folders with its name and density; a file whose header cannot be
// read is left out, with the reader's message added to warnings.
Report materialsQuery(const MaterialSearch& search, std::vector<std::string>& warnings);

// Electronic, nuclear and total stopping power at each energy.
Report stoppingQuery(const Material& material, ValueBatch& energies, const QueryOptions& options);
// CSDA and projected range at each energy.
Report rangeQuery(const Material& material, ValueBatch& energies, const QueryOptions& options);
// The energy at each range (options.rangeKind: CSDA or projected).
Report energyQuery(const Material& material, ValueBatch& ranges, const QueryOptions& options);

// The same questions for an array of values, written into out (as long as values): the one
// quantity asked, in the unit the report's column would have (options.unit). The values are in
// valueUnit; the first one the query would refuse (outside the table, a result that is not a
// finite number) is refused with the query's message. They give the doubles of the queries'
// rows, computed a block of values at a time (calc's array lookups); a Material with prepared
// ranges (prepareRanges) builds no table.
void stoppingsOf(const Material& material, std::span<const double> values, const Unit& valueUnit,
                 StoppingKind kind, const QueryOptions& options, std::span<double> out);
void rangesOf(const Material& material, std::span<const double> values, const Unit& valueUnit,
              RangeKind kind, const QueryOptions& options, std::span<double> out);
// Energies in MeV at ranges in valueUnit (options.rangeKind).
void energiesOf(const Material& material, std::span<const double> values, const Unit& valueUnit,
                const QueryOptions& options, std::span<double> out);
// The energy after each layer, in the continuous-slowing-down approximation, and with an
// energy spread its growth through the layers.
Report slabQuery(const std::vector<QueryLayer>& layers, ValueBatch& energies,
                 const QueryOptions& options);
// The reference material of wetQuery unless another is named.
inline constexpr std::string_view kDefaultWaterName = "Water, Liquid";

// The water-equivalent thickness of each layer in water (the reference material) and their sum.
Report wetQuery(const std::vector<QueryLayer>& layers, const Material& water, ValueBatch& energies,
                const QueryOptions& options);
// Range straggling sigma_R, sigma_R / R and the CSDA range at each energy.
Report stragglingQuery(const Material& material, ValueBatch& energies, const QueryOptions& options);

// A depth-dose curve and its report (rows on the depth step, the model, the figures).
struct BraggAnswer {
    DepthDoseCurve curve;
    DepthDoseModel model;  // as the curve was computed: the energy spread in MeV among it
    Report report;
    // False where the dose is highest near the entrance rather than near the end of range
    // (at 1000 MeV in water the fluence loss outweighs the rise of the stopping power; below
    // about 0.1 MeV the stopping power falls as the proton slows): the figures of the peak and
    // of R90 to R20 then describe no Bragg peak.
    bool hasPeak = true;
    // Where hasPeak is false: the highest dose of the curve's rows beyond half the CSDA range,
    // where it rises above its neighbours (the Bragg peak lower than the entrance's dose, as
    // in water at 1000 MeV); none where the dose only falls (beams below about 0.1 MeV).
    std::optional<ReportFigure> lowerPeakDepth;  // in the report's length unit
    double lowerPeakToEntrance = 0;
    // The first clause of each note of report that says the model is out of its depth here
    // (most protons lost before the end of range, no Bragg peak), for a window to show beside
    // the curve.
    std::vector<std::string> warnings;
};
BraggAnswer braggQuery(const Material& material, const QuantityLine& energy,
                       const QueryOptions& options);

// bragg's beam where it is more than an energy: found from a measured distal depth (and
// fall-off), passing a stack of layers before the material, or with its LET.
struct BraggBeam {
    std::optional<QuantityText> distalDepth;  // --r80 or --r90 DEPTH: the energy is found
    DistalLevel level = DistalLevel::R80;
    std::optional<QuantityText> falloff;    // --falloff WIDTH: the energy spread is found
    std::vector<QueryLayer> through;        // --through LAYER...: before the material
    std::vector<std::string> throughTexts;  // the layers as given, for the output
    bool let = false;                       // --let: LET_t and LET_d beside the dose
};
// The curve of energy (none when beam.distalDepth gives it) and beam, with what was found or
// passed stated in the report. Refuses (usage) an energy together with a distal depth, neither,
// --falloff with --energy-spread, and --through with a search; (data) what the model cannot
// answer: a depth no energy of the table reaches, a fall-off narrower than straggling makes
// it, a beam that stops in the stack.
BraggAnswer braggQuery(const Material& material, const std::optional<QuantityLine>& energy,
                       const BraggBeam& beam, const QueryOptions& options);

// LET_t and LET_d of the primary protons along the depth-dose curve of energy, with the LET at
// the peak and R80 as figures.
Report letQuery(const Material& material, const QuantityLine& energy, const QueryOptions& options);

// A spread-out Bragg peak flat from depth from to depth to: its pristine peaks (energy, weight)
// with the figures of the summed curve, or with curve the summed curve itself.
Report sobpQuery(const Material& material, const QuantityText& from, const QuantityText& to,
                 bool curve, const QueryOptions& options);

// The whole table, all seven columns; or the rows given (numbered 1 to 132), in their order.
Report tableQuery(const Material& material, const QueryOptions& options);
Report tableQuery(const Material& material, const QueryOptions& options,
                  const std::vector<int>& rows);

// The label of the lines of standard input in messages.
inline constexpr std::string_view kStandardInputLabel = "standard input";

}  // namespace vorn
