// libFuzzer target over qlmtool's archive commands: `arc list` and `arc test` print, `arc
// extract` writes into a scratch directory.
//
// Whatever the input: the printed text holds no control byte but line ends (and is valid
// UTF-8), a test that passes follows a listing that passes with an "ok" for every member, and
// the extraction changes nothing outside its directory, leaves the archive and the host's files
// alone (the directory is the home, the working directory) and every file it leaves is a member
// decoded to its end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "qlmtool/subcommands.h"
#include "tests/fileeditor/arc/fuzz/fuzz_host.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzzhost;

size_t Lines(const std::string& text, std::string_view ending = {}) {
    size_t n = 0;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string_view line(text.data() + start, end - start);
        if (ending.empty() ||
            (line.size() >= ending.size() && line.substr(line.size() - ending.size()) == ending))
            ++n;
    }
    return n;
}

struct Host {
    fs::path root;
    Snapshot clean;
    Host() {
        root = MakeScratch("tool-arc");
        Put(root / "USERLIST.QLM", "the host's users");
        Put(root / "FILEAREA.QLM", "the host's areas");
        // A link in the home to a file in another directory, which the extraction must not
        // reach.
        fs::create_directories(root / "OUT");
        Put(root / "OUT" / "SECRET.TXT", "outside the extraction");
        fs::create_symlink(root / "OUT" / "SECRET.TXT", root / "LINK.TXT");
        fs::current_path(root);
        headless::OnKeysExhausted([] { Fail("qlmtool asked for a key"); });
        clean = Take(root);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    Put(host.root / "FUZZ.ARC", std::string_view(reinterpret_cast<const char*>(data), size));
    int listed = 0, tested = 0;
    auto list = Captured([&] { listed = tool::Arc({"arc", "list", "FUZZ.ARC"}); });
    auto test = Captured([&] { tested = tool::Arc({"arc", "test", "FUZZ.ARC"}); });
    for (const std::string* t : {&list.first, &list.second, &test.first, &test.second})
        if (!CleanText(*t)) Fail("a control byte reached the printed text: " + *t);
    if (tested == 0 && (listed != 0 || Lines(test.first, " ok") != Lines(list.first)))
        Fail("arc test passed where arc list did not list every member");

    const Snapshot before = Take(host.root);
    auto extract = Captured([] { (void)tool::Arc({"arc", "extract", "FUZZ.ARC", "C:\\"}); });
    if (!CleanText(extract.first) || !CleanText(extract.second))
        Fail("a control byte reached the printed text: " + extract.second);
    const Snapshot after = Take(host.root);
    CheckExtraction(before, after, "", {"FUZZ.ARC", "USERLIST.QLM", "FILEAREA.QLM"}, data, size);
    for (const auto& [key, value] : after)
        if (!host.clean.count(key)) fs::remove_all(host.root / key);
    return 0;
}
