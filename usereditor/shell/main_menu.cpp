#include "usereditor/shell/main_menu.h"

#include "usereditor/reports/reports.h"

namespace ue::shell {

void DrawStatusLine() {}
void DrawTitleScreen() {}
void MainHelp(bool) {}

void RunUserEditor() { ue::reports::FinishUpAndQuit(); }

}  // namespace ue::shell
