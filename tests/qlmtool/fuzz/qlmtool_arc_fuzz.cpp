// libFuzzer target over qlmtool's archive commands: `arc list` and `arc test` print, `arc
// extract` writes into a scratch directory.
//
// Whatever the input: the printed text holds no control byte but line ends (and is valid
// UTF-8), a test that passes follows a listing that passes with an "ok" for every member, the
// members that pass the test are those the reference decoder reads whole, to their stated
// length, with their CRC, and the extraction changes nothing outside its directory, leaves the
// archive, the host's files and the links alone (the directory is the home, the working
// directory), leaves no work file, and every file it leaves new or changed is a member decoded
// to its end, as the reference decodes it, never under a name DOS cannot open; a member that
// fails leaves a file of its name as it was. Test and extract exit 1 where a member fails or
// the header walk ends in damage, and 0 where every member ends well (and may be written).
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
    Fixture fixture;
    Host() {
        root = MakeScratch("tool-arc");
        Build();
        headless::OnKeysExhausted([] { Fail("qlmtool asked for a key"); });
    }
    // The clean host, made anew for every input: the home (the root of C:) holds the host's
    // files and the fixture's files and links, whose outside ends are in C:\OUT.
    void Build() {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root)) fs::remove_all(e.path(), ec);
        fixture = MakeFixture(root, "", "OUT", "");
        Put(root / "USERLIST.QLM", "the host's users");
        Put(root / "FILEAREA.QLM", "the host's areas");
        fixture.kept = {"FUZZ.ARC", "USERLIST.QLM", "FILEAREA.QLM"};
        fixture.home = true;
        fs::current_path(root);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    host.Build();
    const std::string_view archive(reinterpret_cast<const char*>(data), size);
    Put(host.root / "FUZZ.ARC", archive);
    int listed = 0, tested = 0;
    auto list = Captured([&] { listed = tool::Arc({"arc", "list", "FUZZ.ARC"}); });
    for (const std::string* t : {&list.first, &list.second})
        if (!CleanText(*t)) Fail("a control byte reached the printed text: " + *t);
    // Testing and extracting decode every member in full: only a bounded amount.
    const std::vector<Member> members = ReferenceMembers(archive);
    if (!WritesBounded(members)) return 0;
    auto test = Captured([&] { tested = tool::Arc({"arc", "test", "FUZZ.ARC"}); });
    for (const std::string* t : {&test.first, &test.second})
        if (!CleanText(*t)) Fail("a control byte reached the printed text: " + *t);
    if (tested == 0 && (listed != 0 || Lines(test.first, " ok") != Lines(list.first)))
        Fail("arc test passed where arc list did not list every member");
    // A member passes the test when the reference decodes it whole, to its stated length and
    // with its CRC. Each member starts from the run-length byte the one before left; after a
    // member stopped past its length, that is the byte where production stopped, unknown here:
    // from then on a member whose bytes depend on it may pass or fail.
    size_t pass = 0, either = 0;
    bool startKnown = true;
    for (const Member& m : members) {
        const arcref::Decoded* d = &m.decoded;
        arcref::Decoded fromZero, fromOther;
        if (!startKnown) {
            arcref::Member again = arcref::MemberAt(archive, m.header, 0, kWrittenBytes);
            fromZero = arcref::Decode(again);
            again.rleLast = 0xFF;
            fromOther = arcref::Decode(again);
            d = &fromZero;
            startKnown = fromZero.rleLast == fromOther.rleLast;
        }
        const bool passes = d->result == arcref::Result::kOk && d->crc == m.header.crc;
        if (d == &fromZero && fromZero.out != fromOther.out) {
            ++either;
        } else if (passes) {
            ++pass;
        }
        if (d->result == arcref::Result::kLengthError && d->out.size() > m.header.length)
            startKnown = false;
    }
    const size_t passed = Lines(test.first);
    if (passed < pass || passed > pass + either)
        Fail("arc test passed " + std::to_string(passed) + " members, the reference " +
             std::to_string(pass) + " (" + std::to_string(either) + " may pass or fail)");
    // A failure is never reported as success: both fail when the header walk ends in damage or
    // a member does not pass, and extract also when it refuses a member's name.
    const bool walkEnds = arcref::List(archive).end == arcref::End::kEnd;
    const bool allPass = walkEnds && pass == members.size();
    const bool someFail = !walkEnds || pass + either < members.size();
    if ((tested == 0 && someFail) || (tested != 0 && allPass))
        Fail("arc test exited " + std::to_string(tested) + ": " + test.second);

    const Snapshot before = Take(host.root);
    bool allWritable = allPass;
    for (const Member& m : members) {
        auto was = before.find(DosName(m.header.name));
        allWritable = allWritable && PlainlyWritable(m.header.name, true) &&
                      DosName(m.header.name) != "FUZZ.ARC" &&
                      (was == before.end() || was->second[0] == 'F');
    }
    int extracted = 0;
    auto extract = Captured([&] { extracted = tool::Arc({"arc", "extract", "FUZZ.ARC", "C:\\"}); });
    if (!CleanText(extract.first) || !CleanText(extract.second))
        Fail("a control byte reached the printed text: " + extract.second);
    if ((extracted == 0 && someFail) || (extracted != 0 && allWritable))
        Fail("arc extract exited " + std::to_string(extracted) + ": " + extract.second);
    CheckExtraction(before, Take(host.root), "", host.fixture, archive, members);
    return 0;
}
