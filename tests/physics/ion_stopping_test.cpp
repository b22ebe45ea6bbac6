// Ions against published tables read at run time (VORN_ION_REFERENCE_DIR: astar/ for helium,
// icru73/ for Z = 3-18; each skipped where absent): deviations per band, median and worst.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/constants.h"
#include "physics/ion_stopping.h"
#include "physics/physics_model.h"
#include "physics/projectiles.h"
#include "physics/stopping_table.h"

namespace vorn::physics {
namespace {

namespace fs = std::filesystem;

struct ReferenceRow {
    double energy = 0;  // as the file has it
    double stopping = 0;
};

std::vector<ReferenceRow> readReference(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<ReferenceRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        ReferenceRow row;
        if (fields >> row.energy >> row.stopping) {
            rows.push_back(row);
        }
    }
    return rows;
}

fs::path referenceFolder(const char* name)
{
    return fs::path(VORN_ION_REFERENCE_DIR) / name;
}

// Deviations (ours / published - 1) collected per band.
struct Band {
    Band(std::string bandName, double bandBound) : name(std::move(bandName)), bound(bandBound) {}
    std::string name;
    double bound = 0;
    std::vector<double> deviations;
    double worst = 0;
    std::string worstWhere;

    void add(double deviation, const std::string& where)
    {
        deviations.push_back(deviation);
        if (std::abs(deviation) > std::abs(worst)) {
            worst = deviation;
            worstWhere = where;
        }
    }
    double medianAbs() const
    {
        std::vector<double> a;
        for (double d : deviations) a.push_back(std::abs(d));
        std::sort(a.begin(), a.end());
        return a.empty() ? 0 : a[a.size() / 2];
    }
    void print() const
    {
        std::cout << std::fixed << std::setprecision(2) << "  " << name << ": " << deviations.size()
                  << " points, median |dev| " << 100 * medianAbs() << " %, worst " << 100 * worst
                  << " % (" << worstWhere << "), bound " << 100 * bound << " %\n";
    }
};

// Helium in the 62 materials of ASTAR: electronic stopping per band of total energy.
TEST(IonStoppingTest, HeliumElectronicStoppingFollowsAstar)
{
    const fs::path folder = referenceFolder("astar");
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no helium tables at " << folder;
    }
    const Projectile alpha = parseProjectile("alpha");
    std::vector<Band> bands = {{"0.1-2 MeV", 0.10}, {"2-8 MeV", 0.03}, {">= 8 MeV", 0.01}};
    int materials = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string slug = entry.path().stem().string();
        const Material* material = icru49().findBundledMaterial(slug);
        ASSERT_NE(material, nullptr) << slug;
        ++materials;
        const std::vector<ReferenceRow> rows = readReference(entry.path());
        const IonElectronicStopping stopping(*material, PhysicsModel{alpha, icru49()});
        for (const ReferenceRow& row : rows) {
            if (row.energy < 0.1) continue;
            Band& band = row.energy < 2 ? bands[0] : row.energy < 8 ? bands[1] : bands[2];
            std::ostringstream where;
            where << slug << " at " << row.energy << " MeV";
            band.add(stopping.stoppingMeVCm2PerG(row.energy) / row.stopping - 1, where.str());
        }
    }
    EXPECT_EQ(materials, 62);
    std::cout << "helium vs ASTAR, " << materials << " materials:\n";
    for (const Band& band : bands) {
        band.print();
        EXPECT_LE(std::abs(band.worst), band.bound) << band.name << ": " << band.worstWhere;
    }
}
}  // namespace
}  // namespace vorn::physics
