// Data sets: the facts, the shell tables built from them, and the bundled materials.
#include "physics/data_set.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "physics/physics_model.h"

namespace vorn::physics {

// The one block that copies of a DataSet share. Members are initialised in the order of
// declaration, so facts must stay declared before shells, which is built from it.
struct DataSet::State {
    State(std::string setName, std::string report, PhysicsData data)
        : name(std::move(setName)),
          methodsReport(std::move(report)),
          facts(std::move(data)),
          shells(facts)
    {
        // Compares with the member name, since setName has been moved from. The slug noted is that
        // of the revised facts, not baseSlug, because revises looks for the slug a material
        // carries after the replacement.
        for (const MaterialRevision& revision : facts.revisions) {
            if (revision.dataSet == name) {
                revisedSlugs.push_back(revision.facts.slug);
            }
        }
    }

    std::string name;
    std::string methodsReport;
    PhysicsData facts;
    ShellCorrectionTables shells;
    std::vector<std::string> revisedSlugs;
    // Mutable because the list is filled on first use through a pointer to const State; the flag
    // makes sure that it is filled once.
    mutable std::once_flag materialsBuilt;
    mutable std::vector<Material> materials;
};

namespace {

// The facts of the data set `name`: ICRU 49's, with the materials it revises in place of theirs.
PhysicsData withRevisions(PhysicsData data, const std::string& name)
{
    for (const MaterialRevision& revision : data.revisions) {
        if (revision.dataSet != name) {
            continue;
        }
        for (MaterialFacts& facts : data.materials) {
            if (facts.slug == revision.baseSlug) {
                // Overwriting in place keeps the material's position in the list. The data came by
                // value, so the caller's own facts are not touched.
                facts = revision.facts;
            }
        }
    }
    return data;
}

// Three passes set the order: element materials with their own facts, then the remaining elements,
// then everything that is not an element.
std::vector<Material> buildBundledMaterials(const PhysicsData& data)
{
    std::vector<Material> list;
    // Indexed by Z directly, hence one slot more than there are elements; slot 0 stays unused.
    std::vector<bool> published(data.elements.size() + 1, false);
    for (const MaterialFacts& facts : data.materials) {
        if (facts.isElement) {
            list.push_back(makeMaterial(facts, data));
            published[static_cast<std::size_t>(facts.massFractions.front().z)] = true;
        }
    }
    for (const ElementFacts& element : data.elements) {
        // Skips elements already listed by the first pass, and those without a positive mean
        // excitation energy.
        if (!published[static_cast<std::size_t>(element.z)] && element.meanExcitationEv > 0) {
            list.push_back(makeMaterial(elementMaterialFacts(element.z, data), data));
        }
    }
    for (const MaterialFacts& facts : data.materials) {
        if (!facts.isElement) {
            list.push_back(makeMaterial(facts, data));
        }
    }
    return list;
}

}  // namespace

DataSet::DataSet(std::string name, std::string methodsReport, PhysicsData facts)
    : m_state(std::make_shared<const State>(std::move(name), std::move(methodsReport),
                                            std::move(facts)))
{
}

const std::string& DataSet::name() const
{
    return m_state->name;
}

const std::string& DataSet::methodsReport() const
{
    return m_state->methodsReport;
}

const PhysicsData& DataSet::facts() const
{
    return m_state->facts;
}

const ShellCorrectionTables& DataSet::shells() const
{
    return m_state->shells;
}

const std::vector<Material>& DataSet::bundledMaterials() const
{
    const State& state = *m_state;
    // Concurrent first callers wait until the list is complete. If building throws, the flag stays
    // unset and the next call tries again.
    std::call_once(state.materialsBuilt,
                   [&state] { state.materials = buildBundledMaterials(state.facts); });
    return state.materials;
}

// The pointer leads into the shared list, which does not change once built, so it holds as long as
// some copy of this data set lives.
const Material* DataSet::findBundledMaterial(std::string_view slug) const
{
    for (const Material& material : bundledMaterials()) {
        if (material.facts.slug == slug) {
            return &material;
        }
    }
    return nullptr;
}

std::vector<const Material*> DataSet::revisedMaterials() const
{
    std::vector<const Material*> list;
    for (const Material& material : bundledMaterials()) {
        if (revises(material)) {
            list.push_back(&material);
        }
    }
    return list;
}

// Goes by slug alone, so a material built elsewhere under a revised slug also counts. It does not
// trigger the building of the bundled materials.
bool DataSet::revises(const Material& material) const
{
    const std::vector<std::string>& slugs = m_state->revisedSlugs;
    return std::find(slugs.begin(), slugs.end(), material.facts.slug) != slugs.end();
}

const DataSet& icru49()
{
    static const DataSet dataSet("ICRU 49", "ICRU Report 49", readEmbeddedPhysicsData());
    return dataSet;
}

const DataSet& icru90()
{
    // The name given to withRevisions must equal the data set's own: the first selects the facts
    // to replace, the second the slugs that revises reports. The facts are read afresh, so those
    // of icru49 stay as they are.
    static const DataSet dataSet("ICRU 90", "ICRU Report 90",
                                 withRevisions(readEmbeddedPhysicsData(), "ICRU 90"));
    return dataSet;
}

PhysicsModel protonModel()
{
    return {proton(), icru49()};
}

}  // namespace vorn::physics
