// The caption every message box of the program carries.
#pragma once

#include <QString>

namespace vorn {

inline const QString kApplicationTitle = QStringLiteral("Vorn");

}  // namespace vorn
