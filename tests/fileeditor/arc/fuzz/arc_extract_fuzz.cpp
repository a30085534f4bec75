// libFuzzer target over the whole extraction of an archive into a directory, as EXTRACT runs
// it: the header reader, every decoder, the member-name rules, the removal of a member whose
// decoding stopped, the host-file guard and the refusal of links.
//
// The host: C: is a scratch directory, the home C:\QLM (the working directory) holds the host's
// files, the area C:\QLM\AREA its DIR.QLM and a link to a file outside every area. The first
// input byte picks the extract directory (the home or the area); the rest is the archive.
// Whatever the input: nothing outside the extract directory changes, neither do the host's and
// the area's own files, the link or the archive, and every file left is a member decoded to its
// end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fileeditor/arc/archive.h"
#include "fileeditor/arc/archive_extract.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "tests/fileeditor/arc/fuzz/fuzz_host.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzzhost;

const std::vector<std::string> kHostFiles = {"FILEAREA.QLM", "USERLIST.QLM", "SLIST.QLM",
                                             "CATALOG.NEW",  "DUPES.TXT",    "SOWRK.$$$"};

struct Host {
    fs::path root;
    Snapshot clean;
    Host() {
        root = MakeScratch("extract");
        fs::create_directories(root / "QLM" / "AREA");
        for (const std::string& n : kHostFiles) Put(root / "QLM" / n, "host's " + n);
        Put(root / "QLM" / "AREA" / "DIR.QLM", "the area's directory file");
        Put(root / "OUTSIDE.TXT", "outside every area");
        fs::create_symlink(root / "OUTSIDE.TXT", root / "QLM" / "AREA" / "LINK.TXT");
        fs::current_path(root / "QLM");
        headless::Reset();
        headless::OnKeysExhausted([] { Fail("the extraction asked for a key"); });
        platform::OnExit([](int code, const std::string& text) {
            Fail("the program ended: " + std::to_string(code) + " " + text);
        });
        scr::ScreenInit();
        clean = Take(root);
    }
    // Back to the clean host: every file the last input added goes.
    void Reset(const Snapshot& now) {
        for (const auto& [key, value] : now)
            if (!clean.count(key)) fs::remove_all(root / key);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    if (size == 0) return 0;
    const bool home = data[0] & 1;
    const std::string dir = home ? "QLM" : "QLM/AREA";
    Put(host.root / dir / "FUZZ.ARC",
        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const Snapshot before = Take(host.root);
    fe::arc::SetExtractDirectory(home ? "C:\\QLM" : "C:\\QLM\\AREA");
    fe::arc::ExtractAllFrom(home ? "C:\\QLM\\FUZZ.ARC" : "C:\\QLM\\AREA\\FUZZ.ARC");
    const Snapshot after = Take(host.root);
    std::vector<std::string> kept = {"FUZZ.ARC"};
    if (home) {
        kept.insert(kept.end(), kHostFiles.begin(), kHostFiles.end());
    } else {
        kept.push_back("DIR.QLM");
    }
    CheckExtraction(before, after, dir, kept, data + 1, size - 1);
    host.Reset(after);
    headless::Reset();
    return 0;
}
