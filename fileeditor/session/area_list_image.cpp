/*
 * Holds the one shared list image, empty until first drawn.
 */
#include "fileeditor/session/area_list_image.h"

namespace fe::session {

namespace {

ListImage image;

} // namespace

ListImage& PickerListImage() { return image; }

} // namespace fe::session
