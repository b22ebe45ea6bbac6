// The physics data files of data/physics, compiled into the library.
#pragma once

#include <string_view>

namespace vorn::physics {

// The text of the data file with this name (e.g. "elements.tsv"); empty if there is none.
std::string_view embeddedPhysicsFile(std::string_view name);

}  // namespace vorn::physics
