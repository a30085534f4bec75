// libFuzzer target over the whole extraction of an archive into a directory, as EXTRACT runs
// it: the header reader, every decoder, the member-name rules, what becomes of a member whose
// decoding stopped or failed its length, the host-file guard, the refusal of links and the work
// files members arrive through.
//
// The host: C: is a scratch directory, the home C:\QLM (the working directory) holds the host's
// files, the area C:\QLM\AREA its DIR.QLM. Both already hold files of names a member may have,
// a hard link to a file outside them (in C:\OUT) and symbolic links to a file, to a directory
// and to nothing. The first input byte picks the extract directory (the home or the area); the
// rest is the archive. Whatever the input: nothing outside the extract directory changes (the
// outside end of the hard link included), neither do the host's and the area's own files, the
// links or the archive; no work file is left; a member that fails leaves a file of its name as
// it was; every file there that is new or changed is a member decoded to its end, its bytes
// those the reference decoder gives, and none has a name DOS cannot open. An archive whose
// extraction would write more than a bounded amount is left alone.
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
#include "tests/arc/fuzz/fuzz_host.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzzhost;

const std::vector<std::string> kHostFiles = {"FILEAREA.QLM", "USERLIST.QLM", "SLIST.QLM",
                                             "CATALOG.NEW",  "DUPES.TXT",    "SOWRK.$$$"};

struct Host {
    fs::path root;
    Fixture home, area;
    Host() {
        root = MakeScratch("extract");
        Build();
        headless::Reset();
        headless::OnKeysExhausted([] { Fail("the extraction asked for a key"); });
        platform::OnExit([](int code, const std::string& text) {
            Fail("the program ended: " + std::to_string(code) + " " + text);
        });
        scr::ScreenInit();
    }
    // The clean host, made anew for every input: an extraction may replace or remove the
    // files and links of the fixtures.
    void Build() {
        std::error_code ec;
        for (const char* top : {"QLM", "OUT"}) fs::remove_all(root / top, ec);
        home = MakeFixture(root, "QLM", "OUT", "HOME");
        area = MakeFixture(root, "QLM/AREA", "OUT", "AREA");
        for (const std::string& n : kHostFiles) Put(root / "QLM" / n, "host's " + n);
        Put(root / "QLM" / "AREA" / "DIR.QLM", "the area's directory file");
        home.home = true;
        home.kept = kHostFiles;
        home.kept.push_back("FUZZ.ARC");
        area.kept = {"DIR.QLM", "FUZZ.ARC"};
        fs::current_path(root / "QLM");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    if (size == 0) return 0;
    const std::string_view archive(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<Member> members = ReferenceMembers(archive);
    if (!WritesBounded(members)) return 0;
    host.Build();
    const bool home = data[0] & 1;
    const std::string dir = home ? "QLM" : "QLM/AREA";
    Put(host.root / dir / "FUZZ.ARC", archive);
    const Snapshot before = Take(host.root);
    fe::arc::SetExtractDirectory(home ? "C:\\QLM" : "C:\\QLM\\AREA");
    fe::arc::ExtractAllFrom(home ? "C:\\QLM\\FUZZ.ARC" : "C:\\QLM\\AREA\\FUZZ.ARC");
    const Snapshot after = Take(host.root);
    CheckExtraction(before, after, dir, home ? host.home : host.area, archive, members);
    headless::Reset();
    return 0;
}
