// Reading compositions: a small recursive reader for formulas and a list reader for fractions.
#include "physics/composition.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/decimal_text.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

namespace vorn::physics {
namespace {

// A count in a formula lies within these bounds, so that counts multiplied through nested
// groups stay finite and their decimal texts short.
constexpr double kMinCount = 1e-6;
constexpr double kMaxCount = 1e6;
// Each open bracket costs one recursive call of sequence, so this bounds the stack a typed formula
// can use. The top level is depth 0: sixteen nested brackets are read and the seventeenth is
// refused.
constexpr int kMaxGroupDepth = 16;
// A sum of fractions this close to 1 is 1 but for the rounding of the additions (each of up
// to 92 terms rounds by at most 2^-53 of the sum).
constexpr double kKeptSumTolerance = 1e-13;

// These tests compare ASCII ranges directly, so they don't depend on the locale, and the bytes of
// a multi-byte UTF-8 character count as neither letter nor digit.
bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lowered(char c)
{
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowered(a[i]) != lowered(b[i])) {
            return false;
        }
    }
    return true;
}

// Strips only spaces and tabs. The result is a view into the caller's text, so it must not outlive
// that text; blank text gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A character of the text for a message: itself where printable, else its byte value.
std::string shown(char c)
{
    // Plain char may be signed, and a byte from 0x80 up would then be negative and print with
    // leading F digits. A space (0x20) falls below the printable range here, because quoted it
    // would be hard to see in a message.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f) {
        return std::string("'") + c + "'";
    }
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(byte));
    return text;
}

// Letter case counts here, unlike in elementNumber, since only case tells CO from Co. The result 0
// means no match, as no element has Z = 0.
int symbolNumber(std::string_view symbol, const PhysicsData& data)
{
    for (const ElementFacts& element : data.elements) {
        if (element.symbol == symbol) {
            return element.z;
        }
    }
    return 0;
}

// Merges a repeated element into its first entry, which keeps the order of first appearance:
// CH3CH2OH ends as C 2, H 6, O 1.
void addCount(std::vector<ElementCount>& counts, int z, double count)
{
    for (ElementCount& entry : counts) {
        if (entry.z == z) {
            entry.count += count;
            return;
        }
    }
    counts.push_back({z, count});
}

// Recursive descent with a single cursor, m_pos, which sequence and count both move forward. The
// cursor is never reset, so one reader serves one call of read. The formula and the data are only
// referred to and must outlive the reader.
class FormulaReader {
public:
    FormulaReader(std::string_view formula, const PhysicsData& data)
        : m_formula(formula), m_data(data)
    {
    }

    std::vector<ElementCount> read()
    {
        if (m_formula.empty()) {
            throw CompositionError("the formula is empty");
        }
        std::vector<ElementCount> counts = sequence(0);
        // The outermost sequence stops early only at a closing bracket it did not open, so
        // leftover text means just that: "H2)O" reports ')' at position 3.
        if (m_pos < m_formula.size()) {
            fail(shown(m_formula[m_pos]) + " at position " + std::to_string(m_pos + 1) +
                 " closes no group");
        }
        // Counts multiplied through groups and added up keep to the bounds of a written count,
        // so that the formula written back without groups reads as the same counts.
        for (const ElementCount& entry : counts) {
            // Counts that are each in bounds can leave them together: (H2000)1000 gives 2000000
            // and is refused. The negated form also refuses a NaN, for which both comparisons are
            // false.
            if (!(entry.count >= kMinCount && entry.count <= kMaxCount)) {
                fail("the count of " + m_data.element(entry.z).symbol +
                     " is not between 0.000001 and 1000000");
            }
        }
        return counts;
    }

private:
    [[noreturn]] void fail(const std::string& problem) const
    {
        throw CompositionError(quotedInput(m_formula) + ": " + problem);
    }

    // Elements and groups up to the end or a closing bracket.
    std::vector<ElementCount> sequence(int depth)
    {
        std::vector<ElementCount> counts;
        while (m_pos < m_formula.size()) {
            const char c = m_formula[m_pos];
            // The bracket is left unread, because only the caller knows which kind it opened.
            if (c == ')' || c == ']') {
                break;
            }
            if (c == '(' || c == '[') {
                // Kept for the messages below, since m_pos will have moved past the group's
                // content by then.
                const std::size_t open = m_pos;
                if (depth >= kMaxGroupDepth) {
                    fail("groups nested deeper than " + std::to_string(kMaxGroupDepth));
                }
                ++m_pos;
                const std::vector<ElementCount> inner = sequence(depth + 1);
                const char close = c == '(' ? ')' : ']';
                // Catches both the end of the text and the wrong kind of bracket, as in "(OH]".
                // The length test has to come first, as it guards the index.
                if (m_pos >= m_formula.size() || m_formula[m_pos] != close) {
                    fail(shown(c) + " at position " + std::to_string(open + 1) +
                         " is not closed by '" + close + "'");
                }
                // Without this test "()" and any count after it would vanish from the formula
                // unnoticed.
                if (inner.empty()) {
                    fail("the group at position " + std::to_string(open + 1) + " is empty");
                }
                ++m_pos;
                // The count follows the closing bracket, so the cursor must already be past it.
                // Multipliers combine as the recursion unwinds: in ((H2)3)4 the inner group
                // returns 6 and the outer one 24.
                const double multiplier = count();
                for (const ElementCount& entry : inner) {
                    addCount(counts, entry.z, entry.count * multiplier);
                }
                continue;
            }
            // Also reached by a leading digit, a space or a lower-case letter, so "2H2O" fails at
            // position 1.
            if (!isUpper(c)) {
                fail(shown(c) + " at position " + std::to_string(m_pos + 1) +
                     " is not an element symbol");
            }
            std::size_t length = 1;
            // A lower-case letter is taken into the symbol whenever one follows: "Co" is cobalt,
            // "CO" carbon and oxygen. There is no falling back to one letter, so "Hx" is refused
            // as a whole.
            if (m_pos + 1 < m_formula.size() && isLower(m_formula[m_pos + 1])) {
                length = 2;
            }
            const std::string_view symbol = m_formula.substr(m_pos, length);
            const int z = symbolNumber(symbol, m_data);
            if (z == 0) {
                fail(std::string(symbol) + " at position " + std::to_string(m_pos + 1) +
                     " is not an element");
            }
            // The cursor must pass the symbol before count runs, as count reads from m_pos.
            m_pos += length;
            addCount(counts, z, count());
        }
        return counts;
    }

    // The count after a symbol or group: 1 where none is written.
    double count()
    {
        std::size_t end = m_pos;
        while (end < m_formula.size() && isDigit(m_formula[end])) {
            ++end;
        }
        if (end == m_pos) {
            return 1;
        }
        // A point belongs to the count only with a digit after it. In "H2." the point stays
        // unread, and sequence then refuses it as no element symbol.
        if (end + 1 < m_formula.size() && m_formula[end] == '.' && isDigit(m_formula[end + 1])) {
            ++end;
            while (end < m_formula.size() && isDigit(m_formula[end])) {
                ++end;
            }
        }
        const std::string_view text = m_formula.substr(m_pos, end - m_pos);
        double value = 0;
        // A written 0 is refused as well, being below kMinCount. The cursor moves only after this
        // check, so the message gives the position of the count's first digit.
        if (readDecimal(text, value) != DecimalRead::Number || value < kMinCount ||
            value > kMaxCount) {
            fail("the count " + std::string(text) + " at position " + std::to_string(m_pos + 1) +
                 " is not between 0.000001 and 1000000");
        }
        m_pos = end;
        return value;
    }

    std::string_view m_formula;
    const PhysicsData& m_data;
    // Byte index from 0; messages add 1 to it.
    std::size_t m_pos = 0;
};

}  // namespace

int elementNumber(std::string_view element, const PhysicsData& data)
{
    const std::string_view text = trimmed(element);
    if (text.empty()) {
        throw CompositionError("an element is missing: give its symbol, Z or name");
    }
    // At most three digits cannot overflow an int, so the result of from_chars needs no check.
    // Leading zeros are harmless ("030" is 30). Longer digit strings go on to the search by symbol
    // and name and end in the general message.
    if (text.find_first_not_of("0123456789") == std::string_view::npos && text.size() <= 3) {
        int z = 0;
        std::from_chars(text.data(), text.data() + text.size(), z);
        // Takes the elements to be numbered from 1 without gaps, so that their number is also the
        // highest Z.
        if (z >= 1 && z <= static_cast<int>(data.elements.size())) {
            return z;
        }
        throw CompositionError(quotedInput(text) + " is not an element: Z runs from 1 to " +
                               std::to_string(data.elements.size()));
    }
    for (const ElementFacts& facts : data.elements) {
        if (sameIgnoringCase(facts.symbol, text) || sameIgnoringCase(facts.name, text)) {
            return facts.z;
        }
    }
    throw CompositionError(quotedInput(text) + " is not an element");
}

std::vector<ElementCount> parseFormula(std::string_view formula, const PhysicsData& data)
{
    return FormulaReader(formula, data).read();
}

std::string formulaText(const std::vector<ElementCount>& counts, const PhysicsData& data)
{
    std::string text;
    for (const ElementCount& entry : counts) {
        text += data.element(entry.z).symbol;
        // A count of 1 is left out because the reader takes a missing count as 1. Other counts
        // need plain digits with at most a point, as the reader knows no exponent.
        if (entry.count != 1) {
            text += shortestFixedText(entry.count);
        }
    }
    return text;
}

// Weighs each element's atoms and divides by the total. For H2O, with weights near 1.008 and
// 15.999, that is 2.016 and 15.999 of 18.015, or about 0.112 and 0.888. Empty counts give an empty
// result without dividing.
std::vector<ElementShare> massFractionsOf(const std::vector<ElementCount>& counts,
                                          const PhysicsData& data)
{
    double mass = 0;
    for (const ElementCount& entry : counts) {
        mass += entry.count * data.element(entry.z).atomicWeightGPerMol;
    }
    std::vector<ElementShare> shares;
    for (const ElementCount& entry : counts) {
        shares.push_back({entry.z, entry.count * data.element(entry.z).atomicWeightGPerMol / mass});
    }
    return shares;
}

MassFractionList parseMassFractions(std::string_view list, const PhysicsData& data)
{
    MassFractionList result;
    if (trimmed(list).empty()) {
        throw CompositionError("the mass-fraction list is empty");
    }
    double sum = 0;
    std::size_t start = 0;
    // The comparison includes the end of the list so that a trailing comma yields one more, empty
    // entry: after "H:1," start is 4, equal to the size, and the entry is refused. Without the
    // comma start passes the size and the loop ends.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        const std::string_view item = trimmed(list.substr(start, end - start));
        start = end + 1;
        if (item.empty()) {
            throw CompositionError("the mass-fraction list has an empty entry");
        }
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) {
            throw CompositionError("'" + quotedInput(item) + "' is not element:fraction");
        }
        // Checked before elementNumber, whose own message for a missing element could not quote
        // the entry.
        if (trimmed(item.substr(0, colon)).empty()) {
            throw CompositionError("'" + quotedInput(item) + "': no element before ':'");
        }
        const int z = elementNumber(item.substr(0, colon), data);
        const std::string_view fractionText = trimmed(item.substr(colon + 1));
        double fraction = 0;
        if (readDecimal(fractionText, fraction) != DecimalRead::Number) {
            throw CompositionError("'" + quotedInput(item) + "': " + quotedInput(fractionText) +
                                   " is not a number");
        }
        if (fraction < 0) {
            throw CompositionError("'" + quotedInput(item) +
                                   "': a mass fraction cannot be negative");
        }
        // Compared by Z, so "H", "1" and "hydrogen" count as the same element. Repeats are refused
        // here, where a formula adds them up.
        for (const ElementShare& share : result.shares) {
            if (share.z == z) {
                throw CompositionError(data.element(z).symbol + " is given twice");
            }
        }
        result.shares.push_back({z, fraction});
        sum += fraction;
    }
    // No fraction is negative at this point, so the sum is 0 only if each one is; dividing by it
    // below would give NaN.
    if (sum == 0) {
        throw CompositionError("the mass fractions add up to 0");
    }
    // Finite fractions can still overflow when added, as 1e308 twice does, and dividing by
    // infinity would turn finite shares into 0.
    if (!std::isfinite(sum)) {
        throw CompositionError("the mass fractions add up to more than any number can hold");
    }
    // Decides only about the warning. A sum of 0.99995 is also divided out below, but silently,
    // while 0.999 is reported.
    if (std::abs(sum - 1) > kFractionSumTolerance) {
        result.warnings.push_back("the mass fractions add up to " + significantText(sum, 6) +
                                  "; they are normalised to 1");
    }
    // Fractions that already add up to 1 but for the rounding of their sum are kept as they
    // are: normalised fractions written out in full and read back then give the same numbers,
    // where dividing by a sum a rounding step off 1 would move them.
    const double divisor = std::abs(sum - 1) <= kKeptSumTolerance ? 1 : sum;
    std::vector<ElementShare> kept;
    for (const ElementShare& share : result.shares) {
        // A share too small to survive the division (1e-322 of 1000) is no part of the
        // material; kept as 0 it would still make the mixture a compound.
        const double fraction = share.massFraction / divisor;
        // Drops entries given as 0 too: "H:0,O:1" leaves oxygen alone.
        if (fraction > 0) {
            kept.push_back({share.z, fraction});
        }
    }
    result.shares = kept;
    return result;
}

}  // namespace vorn::physics
