// A material of the user's own from the fields of a form: the checks of each field, and the
// table computed from them exactly as vorn-tables computes it from the same values.
#pragma once

#include "physics/physics_data.h"
#include "physics/physics_model.h"
#include "tables/material_options.h"

#include <optional>
#include <string>

namespace vorn {

// The fields as typed.
struct NewMaterialFields {
    std::string name;         // line 2 of the file and the file's name
    std::string composition;  // a formula ("H2O") or mass fractions ("H:0.111894,O:0.888106")
    bool massFractions = false;
    std::string density;                  // g/cm3
    std::optional<physics::Phase> phase;  // empty: gas below 0.01 g/cm3, else condensed
    std::string meanExcitation;           // I in eV; empty: from the constituents
};

// The material the fields make, or the first problem with them, said for the user
// ("the density is empty", "H2Oxx: 'x' at position 4 is not an element symbol").
struct NewMaterialCheck {
    std::optional<ComputedMaterial> computed;
    std::string problem;  // empty when computed
};

// Checks every field and computes the table (physics, line 1, file name) with the model;
// version is Vorn's.
NewMaterialCheck checkNewMaterial(const NewMaterialFields& fields,
                                  const physics::PhysicsModel& model, const std::string& version);

// What the form shows of a computed material while the user types: the electrons per unit
// mass, the I used and where it comes from, the phase, and the file it goes to.
std::string newMaterialSummary(const ComputedMaterial& computed);

}  // namespace vorn
