// The state the windows share for the whole run: the picked file and the loaded table.
#pragma once

#include "calc/report.h"
#include "data/material_library.h"
#include "data/material_table.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace vorn {

struct Module1 {
    std::filesystem::path dataFolder;        // the data folder chosen at start-up
    std::filesystem::path selectedFilePath;  // file picked last; empty until the first pick
    MaterialTable table;                     // the table loaded last, complete or not at all
    // The file table was loaded from; empty until a load succeeds. A pick after the load
    // changes selectedFilePath, not this.
    std::filesystem::path loadedFilePath;
    // Where table's numbers come from (file, SHA-256, line 1, folder) as read at its load.
    std::optional<Provenance> loadedProvenance;
    // The folders the lists show, in search order: a window tells by them which folder a
    // table came from.
    std::vector<DataFolder> searchFolders;
};

}  // namespace vorn
