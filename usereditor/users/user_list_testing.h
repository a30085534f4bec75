// The user list's layout, which it keeps between visits: tests that start from the layout of
// start-up set it back.
#pragma once

namespace ue::users {

// The layout kept between visits (1-3); 1 at start-up.
int& ListLayout();

} // namespace ue::users
