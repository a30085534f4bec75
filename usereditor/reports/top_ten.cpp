#include "usereditor/reports/reports.h"

namespace ue::reports {

void TopPosters() {}
void TopUploaders() {}
void TopDownloaders() {}

}  // namespace ue::reports
