// The program's pictures, compiled in as XPM so that the static library needs no resource file.
#include "ui/common/images.h"

namespace vorn {
namespace {
#include "ui/common/dog_picture.xpm"
#include "ui/common/vorn_icon.xpm"
}  // namespace

QPixmap vornIcon()
{
    return QPixmap(kVornIconXpm);
}

QPixmap dogPicture()
{
    return QPixmap(kDogPictureXpm);
}

}  // namespace vorn
