// The shortest number text, as a batch's csv writes it, against the standard library's
// shortest round trip (std::to_chars) on the same values.
#include "text/number_text.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// A stream too long to be learnt (2^20 values): the numbers of a batch's rows, half typed
// energies of six significant digits, half computed values with all their digits, log-uniform
// over 1e-6 to 1e4.
const std::vector<double>& batchValues()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 random(20);
        std::uniform_real_distribution<double> power(-6, 4);
        std::vector<double> drawn(std::size_t{1} << 20);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const double value = std::pow(10.0, power(random));
            if (i % 2 == 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%.6g", value);
                std::from_chars(text, text + sizeof text, drawn[i]);
            } else {
                drawn[i] = value;
            }
        }
        return drawn;
    }();
    return values;
}

template <char* (*write)(char*, double)>
void BM_ShortestNumber(benchmark::State& state)
{
    const std::vector<double>& values = batchValues();
    char text[64];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(write(text, values[i]));
        benchmark::ClobberMemory();
        i = (i + 1) & (values.size() - 1);
    }
}

char* standardShortest(char* text, double value)
{
    return std::to_chars(text, text + 64, value).ptr;
}

BENCHMARK(BM_ShortestNumber<vorn::writeShortestNumber>)->Name("BM_ShortestNumber/vorn");
BENCHMARK(BM_ShortestNumber<standardShortest>)->Name("BM_ShortestNumber/to_chars");

}  // namespace
