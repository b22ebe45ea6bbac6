// The direct row index against std::lower_bound, and the columns it leaves to halving.
#include "calc/row_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace vorn {
namespace {

std::size_t lowerBound(const TableColumn& values, double x)
{
    return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), x) -
                                    values.begin());
}

TableColumn geometric(double first, double ratio)
{
    TableColumn values{};
    double value = first;
    for (double& v : values) {
        v = value;
        value *= ratio;
    }
    return values;
}

TEST(RowIndex, FindsTheFirstRowNotBelowAValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        TableColumn values;
        bool direct;
    };
    const Case cases[] = {
        {"standard energies", kStandardEnergiesMeV, true},
        {"steps of 0.1 %, fine buckets", geometric(1, 1.001), true},
        {"steps of a factor 2 from 1e-300, coarse buckets", geometric(1e-300, 2), true},
        // Steps finer than the finest buckets, and fine steps over more octaves than the
        // index has buckets for.
        {"steps of 0.01 %", geometric(1, 1.0001), false},
        {"steps of 0.1 % up to a last row of 1e300",
         [] {
             TableColumn values = geometric(1, 1.001);
             values.back() = 1e300;
             return values;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowIndex index(c.values);
        EXPECT_EQ(index.direct(), c.direct);
        std::vector<double> probes{0.0, -0.0, -1.0, inf, c.values.front() / 2, c.values.back() * 2};
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> logValue(std::log(c.values.front()),
                                                        std::log(c.values.back()));
        for (int i = 0; i < 10000; ++i) {
            probes.push_back(std::exp(logValue(random)));
        }
        for (const double v : c.values) {
            probes.insert(probes.end(), {std::nextafter(v, 0.0), v, std::nextafter(v, inf)});
        }
        for (const double x : probes) {
            ASSERT_EQ(index.firstNotBelow(c.values, x), lowerBound(c.values, x)) << x;
            ASSERT_EQ(halvingFirstNotBelow(c.values, x), lowerBound(c.values, x)) << x;
        }
    }
}

TEST(RowIndex, LeavesColumnsThatDoNotRiseToHalving)
{
    TableColumn falling = geometric(1, 1.1);
    falling[50] = falling[48];
    TableColumn zero = geometric(1, 1.1);
    zero[0] = 0;
    TableColumn infinite = geometric(1, 1.1);
    infinite.back() = std::numeric_limits<double>::infinity();
    for (const TableColumn& values : {falling, zero, infinite}) {
        EXPECT_FALSE(RowIndex(values).direct());
    }
}

}  // namespace
}  // namespace vorn
