// libFuzzer target over the record readers of FILEAREA.QLM, DIR.QLM and USERLIST.QLM as
// `qlmtool check` and `qlmtool dump` use them.
//
// The input is cut into the three files: two bytes give the length of the area list, two more
// that of the directory file (of C:\AREA, where the seeds' first area points), the rest is the
// user file. The home is the root of C: here, so the host's files are found there whichever
// way relative names resolve. Whatever the input: the printed text holds no control byte but
// line ends and is valid UTF-8, and no file changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "qlmtool/subcommands.h"
#include "tests/arc/fuzz/fuzz_host.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzzhost;

struct Host {
    fs::path root;
    Host() {
        root = MakeScratch("tool-records");
        fs::create_directories(root / "AREA");
        Put(root / "AREA" / "A.TXT", "a file of the area");
        fs::current_path(root);
        headless::OnKeysExhausted([] { Fail("qlmtool asked for a key"); });
    }
};

std::string_view Cut(const uint8_t*& data, size_t& size, size_t n) {
    n = std::min(n, size);
    std::string_view part(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return part;
}

size_t Length(const uint8_t*& data, size_t& size) {
    std::string_view two = Cut(data, size, 2);
    return two.size() < 2 ? 0 : size_t(uint8_t(two[0]) | uint8_t(two[1]) << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    Put(host.root / "FILEAREA.QLM", Cut(data, size, Length(data, size)));
    Put(host.root / "AREA" / "DIR.QLM", Cut(data, size, Length(data, size)));
    Put(host.root / "USERLIST.QLM", Cut(data, size, size));
    const Snapshot before = fuzzhost::Take(host.root);
    const std::vector<std::vector<std::string>> commands = {{"check"},
                                                            {"dump", "areas"},
                                                            {"dump", "users"},
                                                            {"dump", "dir", "1"},
                                                            {"dump", "dir", "C:\\AREA"}};
    for (const auto& args : commands) {
        auto printed = Captured([&] {
            if (args[0] == "check") {
                (void)tool::Check(args);
            } else {
                (void)tool::Dump(args);
            }
        });
        if (!CleanText(printed.first) || !CleanText(printed.second))
            Fail("a control byte reached the text of " + args[0] + ": " + printed.first +
                 printed.second);
    }
    if (fuzzhost::Take(host.root) != before) Fail("check or dump changed a file");
    return 0;
}
