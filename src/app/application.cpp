// Placeholder start-up until the main window exists.
#include "app/application.h"

namespace vorn {

void startApplication() {}

}  // namespace vorn
