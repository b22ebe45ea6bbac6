// Start-up of the program's windows.
#pragma once

namespace vorn {

// With a QApplication already made: creates the main window, runs its Load handler and shows
// it. Returns at once; the caller runs the event loop.
void startApplication();

}  // namespace vorn
