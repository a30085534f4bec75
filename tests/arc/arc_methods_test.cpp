// The method table: the member list's method column, the highest method a header may name, and
// the failure texts each voice gives, written out here as the archive menu and qlmtool show them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "arc/arc_decode.h"
#include "arc/arc_format.h"
#include "arc/arc_io.h"
#include "arc/arc_methods.h"
#include "records/arc_header.h"

namespace {

using arc::UnpackResult;
using arc::Voice;

// The row for method n stands at listed[n - 1], so method 3 is held against the third text.
// Methods 1 and 2 share one text, while 5 to 8 differ in the digit alone. 0 and 10 lie just
// outside the table on either side and must find no row.
TEST(ArcMethods, ListedAsTheMemberListShowsThem) {
    const char* const listed[] = {"   1-Stored-2   ", "   1-Stored-2   ", "   --Packed-3   ",
                                  "   Squeezed-4   ", "   Crunched-5   ", "   Crunched-6   ",
                                  "   Crunched-7   ", "   Crunched-8   ", "   Squashed-9   "};
    for (int n = 1; n <= 9; ++n) {
        const arc::Method* m = arc::FindMethod(n);
        // An assertion, not an expectation, because the lines below read through m.
        ASSERT_NE(m, nullptr) << n;
        EXPECT_STREQ(m->listed, listed[n - 1]) << n;
        EXPECT_NE(m->decode, nullptr) << n;
    }
    EXPECT_EQ(arc::FindMethod(0), nullptr);
    EXPECT_EQ(arc::FindMethod(10), nullptr);
}

// A method byte of 9 starts a member; 10 is refused with the name after it.
TEST(ArcMethods, TheHighestMethodBoundsTheHeader) {
    EXPECT_EQ(arc::HighestMethod(), 9);
    struct Case {
        uint8_t method;
        arc::HeaderResult result;
    };
    for (const Case& c : {Case{9, arc::HeaderResult::kMember},
                          Case{10, arc::HeaderResult::kUnknownMethod}}) {
        // Marker and method come first, then kArcHeaderBytes zero bytes with the name laid over
        // the first five. The replacement is as long as what it replaces, so the header keeps its
        // size and the name is followed by zeros.
        std::string bytes = {char(rec::kArcMarker), char(c.method)};
        std::string header(rec::kArcHeaderBytes, '\0');
        header.replace(0, 5, "A.TXT");
        bytes += header;
        auto r = std::make_unique<arc::ByteReader>();
        arc::OpenMemoryReader(*r, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        arc::HeaderRead h = arc::ReadHeaderBytes(*r);
        EXPECT_EQ(h.result, c.result) << int(c.method);
        // The refusal must still carry the name, so the header has to be read past the method byte
        // before the result is given.
        if (c.result == arc::HeaderResult::kUnknownMethod) {
            EXPECT_EQ(h.name, "A.TXT");
        }
    }
}

// A method that has no row decodes nothing.
TEST(ArcMethods, NoRowNoDecoding) {
    auto r = std::make_unique<arc::ByteReader>();
    auto w = std::make_unique<arc::ByteWriter>();
    const uint8_t data[] = {'A', 'B'};
    arc::OpenMemoryReader(*r, data, sizeof data);
    std::string out;
    arc::OpenMemoryWriter(*w, &out);
    arc::Decoder d;
    d.in = r.get();
    d.out = w.get();
    // 10 is one past the last row, and 2 is the true size of the data, so the refusal comes from
    // the method and not from missing input.
    EXPECT_EQ(arc::UnpackData(d, 10, 2), UnpackResult::kBadMethod);
    (void)arc::CloseWriter(*w);
    // Compared after the writer is closed, so bytes that came out on closing would show as well.
    EXPECT_EQ(out, "");
}

TEST(ArcMethods, FailureTextsOfBothVoices) {
    struct Case {
        int method;
        UnpackResult code;
        const char* menu;
        const char* tool;
    };
    // A row pairs a method and a result with the text for each voice. The same code can read
    // differently by voice: a stack overflow is named to the menu but is damaged data to the tool.
    // Success gives an empty text in both.
    const Case cases[] = {
        {4, UnpackResult::kBadTree, "File has an invalid decode tree", "invalid decode tree"},
        {5, UnpackResult::kStackOverflow, "stack overflow", "damaged compressed data"},
        {6, UnpackResult::kStackOverflow, "stack overflow", "damaged compressed data"},
        {7, UnpackResult::kStackOverflow, "stack overflow", "damaged compressed data"},
        {8, UnpackResult::kBadMaxBits, "File packed with 13 bits, I can only handle 12",
         "packed with a code width other than 12 bits"},
        {8, UnpackResult::kBadCodes, "stack overflow", "damaged compressed data"},
        {9, UnpackResult::kBadCodes, "stack overflow", "damaged compressed data"},
        {2, UnpackResult::kTruncated, "Archive length error", "archive ends inside the member"},
        {9, UnpackResult::kTruncated, "Archive length error", "archive ends inside the member"},
        {3, UnpackResult::kLengthError, "File A{bits}.TXT fails length check",
         "fails length check"},
        {12, UnpackResult::kBadMethod, "", "unknown method"},
        // A code that the member's own row does not name keeps the text another row gives it.
        {2, UnpackResult::kBadCodes, "stack overflow", "damaged compressed data"},
        {4, UnpackResult::kOk, "", ""},
    };
    // The name holds "{bits}" on purpose: the length check row expects "File A{bits}.TXT", not
    // "File A13.TXT", so a name must pass through unexpanded. The 13 shows up in the menu text for
    // kBadMaxBits.
    for (const Case& c : cases) {
        EXPECT_EQ(arc::FailureText(c.method, c.code, Voice::kMenu, "A{bits}.TXT", 13), c.menu)
            << c.method << " " << int(c.code);
        EXPECT_EQ(arc::FailureText(c.method, c.code, Voice::kTool, "A{bits}.TXT", 13), c.tool)
            << c.method << " " << int(c.code);
    }
}

} // namespace
