// The physics model a table is computed with: which projectile slows down, and in which data
// set's materials. Chosen by the program at the top and handed down to every formula.
#pragma once

#include "physics/data_set.h"
#include "physics/projectile.h"

namespace vorn::physics {

struct PhysicsModel {
    Projectile projectile;
    DataSet dataSet;
};

// The proton in ICRU 49 with our facts: the model of every bundled table.
PhysicsModel protonModel();

}  // namespace vorn::physics
