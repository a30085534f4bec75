#include "upkeep/area_files.h"

namespace upkeep {

int OpenAreaFile(dos::File& f, std::string_view path, dos::Access access) {
    if (access == dos::Access::kReadWrite) return dos::Open(f, path, 1);
    // A read-only open would follow a link; the read-write one refuses it by itself.
    if (dos::IsOtherThanFile(path)) return dos::kAccessDenied;
    return dos::Open(f, path, 1, dos::Access::kRead);
}

bool AreaFilePresent(std::string_view path, dos::Access access) {
    dos::File f;
    if (OpenAreaFile(f, path, access) != dos::kOk) return false;
    (void)dos::Close(f);
    return true;
}

} // namespace upkeep
