// Font stand-ins for the faces the layouts name.
#include "ui/common/fonts.h"

namespace vorn {

void registerFontSubstitutes()
{
    QFont::insertSubstitution(kTimesNewRoman, QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(kMsGothic, QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(kMsPGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(kMeiryo, QStringLiteral("IPAPGothic"));
}

QFont layoutFont(const QString& family, double pointSize, bool italic)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setItalic(italic);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace vorn
