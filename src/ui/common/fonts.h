// The fonts the layouts name, and the Debian faces that stand in for them.
#pragma once

#include <QFont>
#include <QString>

namespace vorn {

inline const QString kTimesNewRoman = QStringLiteral("Times New Roman");
inline const QString kMsGothic = QStringLiteral("ＭＳ ゴシック");     // fixed pitch
inline const QString kMsPGothic = QStringLiteral("ＭＳ Ｐゴシック");  // proportional
inline const QString kMeiryo = QStringLiteral("メイリオ");

// Registers the metric-compatible stand-ins (Liberation Serif, IPAGothic, IPAPGothic), so a
// machine that has the original faces still uses them. Safe to call more than once.
void registerFontSubstitutes();

// A regular upright font of the given face and size in points.
QFont layoutFont(const QString& family, double pointSize, bool italic = false);

}  // namespace vorn
