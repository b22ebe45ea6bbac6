// The program's pictures, compiled in as XPM so that the static library needs no resource file.
#include "app/images.h"

namespace vorn {
namespace {
#include "app/dog_picture.xpm"
#include "app/vorn_icon.xpm"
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
