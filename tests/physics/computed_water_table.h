// Liquid water's table for a projectile as our physics computes it, for tests that need an ion's
// real stopping powers in a MaterialTable (energies per nucleon, as an ion's table lists them).
#pragma once

#include "data/material_table.h"
#include "physics/data_set.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "physics/stopping_table.h"

#include <cstddef>
#include <string>

namespace vorn::test {

inline MaterialTable computedWaterTable(const std::string& projectile)
{
    const physics::DataSet& dataSet = physics::icru49();
    const physics::PhysicsModel model{physics::parseProjectile(projectile), dataSet};
    const auto rows =
        physics::computeStoppingTable(*dataSet.findBundledMaterial("water_liquid"), model);
    MaterialTable table;
    table.setMaterialName("Water, Liquid");
    if (model.projectile.chargeNumber > 1) {
        table.setProjectile(
            {model.projectile.name, model.projectile.chargeNumber, model.projectile.massNumber});
    }
    for (int row = 1; row <= kTableRows; ++row) {
        const physics::StoppingTableRow& computed = rows[static_cast<std::size_t>(row - 1)];
        table.setEnergy(row, computed.energyMeV / model.projectile.massNumber);
        table.setStopping(StoppingKind::Electronic, row, computed.electronicMeVCm2PerG);
        table.setStopping(StoppingKind::Nuclear, row, computed.nuclearMeVCm2PerG);
        table.setStopping(StoppingKind::Total, row, computed.totalMeVCm2PerG);
    }
    return table;
}

}  // namespace vorn::test
