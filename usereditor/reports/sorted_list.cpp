#include "usereditor/reports/reports.h"

#include "platform/process.h"

namespace ue::reports {

void FinishUpAndQuit() { platform::EndProgram(0); }

}  // namespace ue::reports
