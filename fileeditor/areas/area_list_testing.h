// What only tests ask of the area list module.
#pragma once

namespace fe::areas {

// True between OpenAreaList and CloseAreaList: every dialog leaves the list closed.
bool AreaListOpen();

} // namespace fe::areas
