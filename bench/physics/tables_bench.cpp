// Time to compute tables: all bundled materials (goal below 1 s, aim 0.2 s), one bundled table,
// and one table on demand from a typed formula, everything included (goal below 5 ms).
#include <benchmark/benchmark.h>

#include "physics/physics_model.h"
#include "physics/stopping_table.h"
#include "tables/material_options.h"

namespace {

void allBundledTables(benchmark::State& state)
{
    const vorn::physics::PhysicsModel model = vorn::physics::protonModel();
    const auto& materials = model.dataSet.bundledMaterials();  // parsed once, outside the loop
    for (auto _ : state) {
        for (const vorn::physics::Material& material : materials) {
            benchmark::DoNotOptimize(vorn::physics::computeStoppingTable(material, model));
        }
    }
    state.SetLabel(std::to_string(materials.size()) + " materials");
}
BENCHMARK(allBundledTables)->Unit(benchmark::kMillisecond);

void oneTable(benchmark::State& state)
{
    const vorn::physics::PhysicsModel model = vorn::physics::protonModel();
    const vorn::physics::Material& water = *model.dataSet.findBundledMaterial("water_liquid");
    for (auto _ : state) {
        benchmark::DoNotOptimize(vorn::physics::computeStoppingTable(water, model));
    }
}
BENCHMARK(oneTable)->Unit(benchmark::kMillisecond);

// From the option text to the table in memory as vorn-calc would query it: reading the formula,
// the material's rules, the 132 rows, the file text and the core reader.
void oneTableOnDemand(benchmark::State& state)
{
    std::vector<std::string> arguments = {"--formula", "Bi4Ge3O12", "--density", "7.13"};
    const vorn::CompositionOptions options = *vorn::takeCompositionOptions(arguments);
    const vorn::physics::PhysicsModel model = vorn::physics::protonModel();
    model.dataSet.bundledMaterials();  // the data files parsed once, outside the loop
    for (auto _ : state) {
        const vorn::ComputedMaterial computed = vorn::computeMaterial(options, model, "bench");
        benchmark::DoNotOptimize(vorn::materialTable(computed));
    }
}
BENCHMARK(oneTableOnDemand)->Unit(benchmark::kMillisecond);

}  // namespace
