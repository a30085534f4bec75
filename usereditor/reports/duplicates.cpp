#include "usereditor/reports/reports.h"

namespace ue::reports {

void DuplicateReport() {}

}  // namespace ue::reports
