// Gives every test binary the source and build trees in QLM_SOURCE_DIR and QLM_BINARY_DIR, so
// tests find tools, scripts and programs however they are started (ctest or by hand).
#include <cstdlib>

namespace {

struct TreeEnvironment {
    TreeEnvironment() {
        setenv("QLM_SOURCE_DIR", QLM_TEST_SOURCE_DIR, 0);
        setenv("QLM_BINARY_DIR", QLM_TEST_BINARY_DIR, 0);
    }
};
const TreeEnvironment treeEnvironment;

} // namespace
