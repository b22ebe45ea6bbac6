// Finding the row interval of a value in a rising table column in constant time, by a direct
// index on the value's bits, without jumps that depend on the value.
#pragma once

#include "data/material_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace vorn {

using TableColumn = std::array<double, kTableRows>;

// The index (0-based) of the first of values not below x, or kTableRows when x lies above them
// all: std::lower_bound for values that rise, found by halving. The steps (132, 66, 33, 17, 9,
// 5, 3, 2) are the same for every x, and each one moves by arithmetic rather than a jump, so
// values drawn at random cost no mispredicted branch.
inline std::size_t halvingFirstNotBelow(const TableColumn& values, double x)
{
    const double* base = values.data();
    std::size_t count = values.size();
    while (count > 1) {
        const std::size_t half = count / 2;
        base += half & (std::size_t{0} - static_cast<std::size_t>(base[half - 1] < x));
        count -= half;
    }
    return static_cast<std::size_t>(base - values.data()) + static_cast<std::size_t>(*base < x);
}

// A direct index of one column whose values rise and are positive and finite. The bits of a
// positive double, read as an integer, rise with its value, and their top bits (exponent and
// the leading mantissa bits) cut the values into buckets, each a fixed fraction of an octave.
// With buckets fine enough that no two rows share one, the rows before a bucket's first row lie
// below each x in the bucket and the rows after it above, so the first row not below x is that
// row or the next, told apart by one comparison. Values beyond the ends fall into the end
// buckets and come out as 0 and kTableRows, as the halving search gives them.
class RowIndex {
public:
    // No index: firstNotBelow halves.
    constexpr RowIndex() = default;

    // The index of values, or none (halving) when they do not rise or are not all positive
    // and finite, or when they span too many octaves for the buckets their spacing needs.
    constexpr explicit RowIndex(const TableColumn& values)
    {
        if (!(values.front() > 0) || !(values.back() < std::numeric_limits<double>::infinity())) {
            return;
        }
        for (std::size_t i = 1; i < values.size(); ++i) {
            if (!(values[i] > values[i - 1])) {
                return;
            }
        }
        // The coarsest buckets first, for the smallest index.
        for (int mantissaBits = 0; mantissaBits <= kMaxMantissaBits; ++mantissaBits) {
            const int shift = kMantissaBits - mantissaBits;
            const std::int64_t first = key(values.front(), shift);
            const std::int64_t buckets = key(values.back(), shift) - first + 1;
            if (buckets > std::int64_t{kMaxBuckets}) {
                return;  // finer buckets would be still more
            }
            bool separate = true;
            for (std::size_t i = 1; i < values.size() && separate; ++i) {
                separate = key(values[i], shift) != key(values[i - 1], shift);
            }
            if (!separate) {
                continue;
            }
            m_shift = shift;
            m_firstKey = first;
            m_buckets = buckets;
            std::size_t row = 0;
            for (std::int64_t bucket = 0; bucket < buckets; ++bucket) {
                while (key(values[row], shift) - first < bucket) {
                    ++row;
                }
                m_firstRow[static_cast<std::size_t>(bucket)] = static_cast<std::uint8_t>(row);
            }
            return;
        }
    }

    constexpr bool direct() const { return m_buckets > 0; }
    constexpr std::int64_t buckets() const { return m_buckets; }

    // The index (0-based) of the first of values not below x, or kTableRows when x lies above
    // them all; values must be those the index was made from.
    std::size_t firstNotBelow(const TableColumn& values, double x) const
    {
        if (!direct()) {
            return halvingFirstNotBelow(values, x);
        }
        // Negative x (negative integers) and NaN (above +inf) land in the end buckets too.
        const std::int64_t bucket =
            std::clamp(key(x, m_shift) - m_firstKey, std::int64_t{0}, m_buckets - 1);
        const std::size_t row = m_firstRow[static_cast<std::size_t>(bucket)];
        return row + static_cast<std::size_t>(values[row] < x);
    }

private:
    static constexpr int kMantissaBits = 52;
    // At the finest 2^12 buckets an octave, each at most 0.00025 wide in ln x.
    static constexpr int kMaxMantissaBits = 12;
    // Enough for 64 octaves (a factor 1.8e19) at 32 buckets an octave, each at most 0.031 wide
    // in ln x: finer than the steps of 5 % (0.049) of the standard energies.
    static constexpr std::size_t kMaxBuckets = 2048;
    static_assert(kTableRows <= std::numeric_limits<std::uint8_t>::max());

    static constexpr std::int64_t key(double x, int shift)
    {
        return std::bit_cast<std::int64_t>(x) >> shift;
    }

    int m_shift = 0;
    std::int64_t m_firstKey = 0;
    std::int64_t m_buckets = 0;
    std::array<std::uint8_t, kMaxBuckets> m_firstRow{};
};

}  // namespace vorn
