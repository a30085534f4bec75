#include "fileeditor/arc/archive_menu.h"

namespace fe::arc {

void OpenArchiveMenu(const std::string& areaDirectory) { (void)areaDirectory; }

}  // namespace fe::arc
