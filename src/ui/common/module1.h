// The state the windows share for the whole run: the picked file and the loaded table.
#pragma once

#include "data/material_table.h"

#include <filesystem>

namespace vorn {

struct Module1 {
    std::filesystem::path dataFolder;        // the data folder chosen at start-up
    std::filesystem::path selectedFilePath;  // file picked last; empty until the first pick
    MaterialTable table;                     // the table loaded last, complete or not at all
};

}  // namespace vorn
