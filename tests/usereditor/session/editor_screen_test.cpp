/*
 * Runs colour pairs through EditorAttrFor, paced and unpaced, and checks that EditorAttr gives the
 * unpaced value for 15 on 4.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "usereditor/session/editor_screen.h"
#include "usereditor/session/editor_screen_testing.h"

namespace ue_test {
namespace {

TEST(EditorScreenTest, EditorAttrPacedAndUnpaced) {
    struct Case {
        int fg, bg;
        bool paced;
        uint8_t attr;
    };
    // Paced, the background keeps its low three bits: 4 on 15 gives 7 * 16 + 4 = 0x74.
    const Case cases[] = {
        {15, 4, true, 0x4F},  {15, 4, false, 0x78}, {14, 0, true, 0x0E},
        {14, 0, false, 0x0E}, {4, 15, true, 0x74},  {4, 15, false, 0x78},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ue::session::EditorAttrFor(c.fg, c.bg, c.paced), c.attr) << c.fg << "," << c.bg;
    EXPECT_EQ(ue::session::EditorAttr(15, 4), 0x78);
}

} // namespace
} // namespace ue_test
