// Time to compute the tables of all 74 bundled materials (goal below 1 s, aim 0.2 s).
#include <benchmark/benchmark.h>

#include "physics/material.h"
#include "physics/proton_table.h"

namespace {

void allBundledTables(benchmark::State& state)
{
    const auto& materials = vorn::physics::bundledMaterials();  // parsed once, outside the loop
    for (auto _ : state) {
        for (const vorn::physics::Material& material : materials) {
            benchmark::DoNotOptimize(vorn::physics::computeProtonTable(material));
        }
    }
    state.SetLabel(std::to_string(materials.size()) + " materials");
}
BENCHMARK(allBundledTables)->Unit(benchmark::kMillisecond);

void oneTable(benchmark::State& state)
{
    const vorn::physics::Material& water = *vorn::physics::findBundledMaterial("water_liquid");
    for (auto _ : state) {
        benchmark::DoNotOptimize(vorn::physics::computeProtonTable(water));
    }
}
BENCHMARK(oneTable)->Unit(benchmark::kMillisecond);

}  // namespace
