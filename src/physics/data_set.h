// A data set: the physical facts a table is computed from (elements, fits, density-effect rows,
// shell tables, the bundled materials' compositions and I values) under the name of the report
// whose methods and values they follow.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "physics/material.h"
#include "physics/physics_data.h"
#include "physics/shell_correction.h"

namespace vorn::physics {

// Cheap to copy: copies share the facts, which never change once read. The bundled materials
// are built on first use (they take longer than the facts, and many users need only the facts).
class DataSet {
public:
    // name as listings say it ("ICRU 49"); methodsReport as line 1 of a table cites it
    // ("ICRU Report 49"). Throws PhysicsDataError where the facts are incomplete.
    DataSet(std::string name, std::string methodsReport, PhysicsData facts);

    const std::string& name() const;
    const std::string& methodsReport() const;
    const PhysicsData& facts() const;
    const ShellCorrectionTables& shells() const;

    // The bundled materials: the 26 published element materials, the other elements Z = 1..92
    // with a known I, then the 48 published compounds and mixtures. Thread-safe.
    const std::vector<Material>& bundledMaterials() const;
    // The bundled material with this slug (e.g. "water_liquid"), or nullptr.
    const Material* findBundledMaterial(std::string_view slug) const;
    // The bundled materials whose facts this data set revises from ICRU 49's (for ICRU 90
    // water, air and graphite), in the order of bundledMaterials; empty for ICRU 49 itself.
    std::vector<const Material*> revisedMaterials() const;
    bool revises(const Material& material) const;

private:
    struct State;
    std::shared_ptr<const State> m_state;
};

// ICRU Report 49's methods with our facts of data/physics: every bundled table so far. Read on
// first use.
const DataSet& icru49();

// ICRU Report 90's data set: ICRU 49's, with the report's I values and densities for liquid
// water, dry air and graphite (revised_materials.tsv) in place of those three materials. Read on
// first use.
const DataSet& icru90();

}  // namespace vorn::physics
