// A material's composition as a user types it: an element, a chemical formula, or mass fractions.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "physics/physics_data.h"

namespace vorn::physics {

// A composition that cannot be used; what() says what is wrong and where.
class CompositionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Atoms of one element per formula unit.
struct ElementCount {
    int z = 0;
    double count = 0;
};

// Z of an element named by its symbol ("Zn", letter case ignored), its number ("30") or its
// English name ("zinc"); throws CompositionError ("Xx is not an element").
int elementNumber(std::string_view element, const PhysicsData& data);

// The element counts of a chemical formula: symbols with optional counts (whole or decimal,
// "C8H8", "Ca0.5"), groups in round or square brackets with an optional count after them
// ("Ca10(PO4)6(OH)2"). Each element once, in the order of first appearance. Throws
// CompositionError naming the formula, the position (from 1) and the problem.
std::vector<ElementCount> parseFormula(std::string_view formula, const PhysicsData& data);

// The counts written back as a formula without groups ("H2O", "C0.5H"), every count in the
// shortest decimal text that reads back as the same number.
std::string formulaText(const std::vector<ElementCount>& counts, const PhysicsData& data);

// Mass fractions by element from counts per formula unit.
std::vector<ElementShare> massFractionsOf(const std::vector<ElementCount>& counts,
                                          const PhysicsData& data);

struct MassFractionList {
    std::vector<ElementShare> shares;   // in the order given, adding up to 1
    std::vector<std::string> warnings;  // e.g. that the fractions were normalised
};

// "H:0.111894,O:0.888106": elements as elementNumber takes them, fractions as decimal numbers.
// Fractions that do not add up to 1 within kFractionSumTolerance are normalised with a warning.
// Throws CompositionError for an empty list or entry, an unknown element, an element given
// twice, a negative fraction, or fractions that add up to zero.
MassFractionList parseMassFractions(std::string_view list, const PhysicsData& data);
inline constexpr double kFractionSumTolerance = 1e-4;

}  // namespace vorn::physics
