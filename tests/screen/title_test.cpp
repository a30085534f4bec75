/*
 * Checks the title pictures, the moving logo and the credit boxes by comparing rows of the
 * headless console with text written out here. The fixture first fills the screen with '#', so a
 * drawing that strays outside its own cells wipes out a '#' that a test looks for. Expected
 * pictures are kept in readable UTF-8 and turned into screen bytes before they are compared. The
 * logo's text is tested by itself first, and the drawing and animation tests then use that text as
 * their expected value. Animation time is read from the console's count of paused milliseconds.
 */
#include "screen/title.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/headless.h"
#include "screen/screen.h"
#include "tests/support/headless_session.h"

namespace {

using testsupport::KeysUsedUp;

// The pictures as they should look, turned into screen bytes.
std::string Cp437(std::string_view s) {
    // Each of these characters takes three bytes in UTF-8 but one on the screen, so positions in a
    // picture row match columns only after conversion.
    static const std::pair<std::string_view, uint8_t> map[] = {
        {"┌", 0xDA}, {"┐", 0xBF}, {"└", 0xC0}, {"┘", 0xD9}, {"─", 0xC4}, {"│", 0xB3},
        {"┼", 0xC5}, {"┴", 0xC1}, {"┬", 0xC2}, {"├", 0xC3}, {"┤", 0xB4},
    };
    std::string out;
    while (!s.empty()) {
        bool hit = false;
        for (const auto& [utf8, byte] : map)
            if (s.substr(0, utf8.size()) == utf8) {
                out.push_back(char(byte));
                s.remove_prefix(utf8.size());
                hit = true;
                break;
            }
        // Other bytes are copied as they are. A line character absent from the table would come
        // out as three bytes and push the rest of its row to the right.
        if (!hit) {
            out.push_back(s.front());
            s.remove_prefix(1);
        }
    }
    return out;
}

// Entry 0 belongs to screen row 12 and index 0 to column 2. The second computer repeats the first
// 56 columns further right. Names and the logo are not in here; the tests put them in where they
// expect them.
const char* const kRows[12] = {
    "   ┌──────────────┐                                        ┌──────────────┐",
    "   │ ┌─────────┐  │                                        │ ┌─────────┐  │",
    "   │ │         │  │                                        │ │         │  │",
    "   │ │         │ o│                                        │ │         │ o│",
    "   │ │         │ o│                                        │ │         │ o│",
    "   │ └─────────┘ o│                                        │ └─────────┘ o│",
    "   └─┼──────────┼─┘                                        └─┼──────────┼─┘",
    " ┌───┴──────────┴───┐                                    ┌───┴──────────┴───┐",
    " │[]  ┌──────┬────┐ │                                    │[]  ┌──────┬────┐ │",
    " │    │|-++-|├────┤ │                                    │    │|-++-|├────┤ │",
    " │    └──────┴────┘ │                                    │    └──────┴────┘ │",
    " └──────────────────┘                                    └──────────────────┘",
};

class Title : public testsupport::HeadlessSession {
protected:
    void SetUp() override {
        // The session is set up before the fill, so the '#' background is laid on the console the
        // test will use.
        HeadlessSession::SetUp();
        scr::FillBlock(1, 1, 25, 80, 0x07, '#');
    }
};

TEST(LogoFrames, Texts) {
    struct Case {
        int n;
        const char* field;
    };
    // The name moves right one place a frame: whole at frame 9, cut off at the right from 31, gone
    // at 39. It comes back reversed at frame 42, with its left end at offsets 21, 16, 11, 5 and 0.
    const Case cases[] = {
        {1, "e-----------------------------"},  {5, "lmere-------------------------"},
        {9, "Quillmere---------------------"},  {10, "-Quillmere--------------------"},
        {30, "---------------------Quillmere"}, {31, "----------------------Quillmer"},
        {38, "-----------------------------Q"}, {39, "------------------------------"},
        {41, "------------------------------"}, {42, "---------------------eremlliuQ"},
        {43, "----------------eremlliuQ-----"}, {44, "-----------eremlliuQ----------"},
        {45, "-----eremlliuQ----------------"}, {46, "eremlliuQ---------------------"},
        {47, "------------------------------"}, {49, "------------------------------"},
        {50, "e-----------------------------"}, // round again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(scr::LogoFrame(c.n), std::string("|]=") + c.field + "=[|");
    }
    for (int n = 1; n <= scr::LogoFrameCount; ++n) {
        SCOPED_TRACE(n);
        const std::string f = scr::LogoFrame(n);
        // ASSERT, because substr(33) throws on a string shorter than that.
        ASSERT_EQ(f.size(), 36u);
        EXPECT_EQ(f.substr(0, 3), "|]=");
        EXPECT_EQ(f.substr(33), "=[|");
    }
}

TEST_F(Title, LogoFrameTouchesOnlyItsCells) {
    scr::DrawLogoFrame(9);
    EXPECT_EQ(headless::RowText(22, 23, 36), scr::LogoFrame(9));
    // The 36 characters of a frame fill columns 23-58, so 22 and 59 are the nearest cells that
    // must stay '#'.
    for (int c = 23; c <= 58; ++c) EXPECT_EQ(headless::AttrAt(22, c), 5);
    EXPECT_EQ(headless::CharAt(22, 22), '#');
    EXPECT_EQ(headless::CharAt(22, 59), '#');
    EXPECT_EQ(headless::RowText(21), std::string(80, '#'));
    EXPECT_EQ(headless::RowText(23), std::string(80, '#'));
}

TEST_F(Title, FileEditorPictures) {
    scr::DrawPictures();
    for (int i = 0; i < 12; ++i) {
        const int row = 12 + i;
        SCOPED_TRACE(row);
        std::string want = Cp437(kRows[i]);
        // Index 21 is column 23, where the logo begins. The still picture shows the frame with its
        // field empty.
        if (row == 22) want.replace(21, 36, "|]=" + std::string(30, '-') + "=[|");
        if (row >= 14 && row <= 16) {
            // Index 6 is column 8 and index 62 is column 64, the left ends of the two nine-column
            // boxes.
            want.replace(6, 9, std::string(9, ' '));
            want.replace(62, 9, std::string(9, ' '));
        }
        if (row == 15) {
            want.replace(6, 9, "  Sysop  ");
            want.replace(62, 9, "  Files  ");
        }
        if (row == 16) {
            want.replace(6, 9, "  Tools  ");
            want.replace(62, 9, "  Areas  ");
        }
        EXPECT_EQ(headless::RowText(row, 2, int(want.size())), want);
        EXPECT_EQ(headless::CharAt(row, 1), '#');
        EXPECT_EQ(headless::CharAt(row, 2 + int(want.size())), '#');
        EXPECT_EQ(headless::AttrAt(row, 2), 12);
        // Column 40 lies between the computers. Here the gap is painted as part of the picture, in
        // 12, except in the logo row.
        EXPECT_EQ(headless::AttrAt(row, 40), row == 22 ? 5 : 12);
    }
    for (int row = 14; row <= 16; ++row)
        for (int col : {8, 16, 64, 72}) EXPECT_EQ(headless::AttrAt(row, col), 33);
    EXPECT_EQ(headless::AttrAt(14, 7), 12);
    EXPECT_EQ(headless::AttrAt(14, 17), 12);
    EXPECT_EQ(headless::RowText(11), std::string(80, '#'));
    EXPECT_EQ(headless::RowText(24), std::string(80, '#'));
}

TEST_F(Title, UserEditorPlacementKeepsTheGap) {
    const scr::TitlePlacement at = scr::UserEditorPlacement();
    scr::DrawComputers(at);
    // The first text lands in the upper line of the left box and the last in the lower line of the
    // right one. An odd blank goes to the right: "Jane" has two before it and three after.
    scr::DrawCreditBoxes(0x74, {"Jane", "Doe", "John", "Smith"});
    EXPECT_EQ(headless::RowText(12, 2, 19), Cp437(kRows[0]).substr(0, 19));
    EXPECT_EQ(headless::RowText(12, 58, 19), Cp437(kRows[0]).substr(56, 19));
    EXPECT_EQ(headless::RowText(19, 58, 21), Cp437(kRows[7]).substr(56, 21));
    // In this placement the space between the computers is left alone, so the '#' must survive.
    EXPECT_EQ(headless::CharAt(12, 21), '#');
    EXPECT_EQ(headless::CharAt(20, 40), '#');
    EXPECT_EQ(headless::AttrAt(12, 5), 0x0D);
    EXPECT_EQ(headless::AttrAt(23, 78), 0x02);
    EXPECT_EQ(headless::RowText(15, 8, 9), "  Jane   ");
    EXPECT_EQ(headless::RowText(16, 64, 9), "  Smith  ");
    EXPECT_EQ(headless::AttrAt(14, 72), 0x74);
}

TEST_F(Title, TitleLineRowsFollowTheAreaList) {
    struct Case {
        int areas, firstRow;
    };
    // The first line stands seven rows below the list but not above row 18. With 18 areas the list
    // ends at row 2 + 9 = 11, giving 18; with 19 it ends at 12, giving 19.
    const Case cases[] = {{1, 18},  {5, 18},  {16, 18}, {17, 18}, {18, 18},
                          {19, 19}, {20, 19}, {23, 21}, {24, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.areas);
        // Called again by hand because the cases share one test, and lines from the case before
        // would spoil the '#' checks.
        SetUp();
        const int lastListRow = 2 + (c.areas + 1) / 2;
        scr::DrawTitleLines(lastListRow);
        const int r = c.firstRow;
        EXPECT_EQ(headless::RowText(r, 33, 15), "Quillmere  V1.0");
        EXPECT_EQ(headless::RowText(r + 1, 35, 11), "File Editor");
        EXPECT_EQ(headless::RowText(r + 2, 39, 3), "By:");
        EXPECT_EQ(headless::AttrAt(r, 33), 11);
        EXPECT_EQ(headless::CharAt(r, 32), '#');
        EXPECT_EQ(headless::RowText(r - 1), std::string(80, '#'));
        // With first row 21 the next row down is 24, which holds the key line and so cannot be all
        // '#'.
        if (r + 3 < 24) {
            EXPECT_EQ(headless::RowText(r + 3), std::string(80, '#'));
        }
        EXPECT_EQ(headless::RowText(24, 14, 53),
                  "F1=help   F2=area menu   F4=catalog files   F10=exit ");
        EXPECT_EQ(headless::AttrAt(24, 14), 11);
    }
}

TEST_F(Title, TitleLinesBelowTheScreenAreLeftOut) {
    // 17 + 7 = 24, so the second line is the last one on the screen.
    scr::DrawTitleLines(17); // rows 24, 25 and 26
    EXPECT_EQ(headless::RowText(25, 35, 11), "File Editor");
    // The rows would be 37 to 39; nothing may wrap round to the top.
    scr::DrawTitleLines(30); // entirely below
    EXPECT_EQ(headless::RowText(1), std::string(80, '#'));
}

TEST_F(Title, AnimationWaitsAFramePerTenthOfASecond) {
    headless::Keys("x");
    scr::AnimateUntilKey();
    // Frame 1 is drawn as soon as the wait begins, even with a key already waiting.
    EXPECT_EQ(headless::RowText(22, 23, 36), scr::LogoFrame(1));
    EXPECT_EQ(headless::PausedMillis(), 100u);
    // The animation ends on a waiting key without taking it, so the next GetKey still receives it.
    EXPECT_EQ(headless::KeysLeft(), 1u);
    EXPECT_EQ(scr::GetKey(), 'X');
}

TEST_F(Title, AnimationStepsThroughTheFramesAndRoundAgain) {
    scr::LogoAnimation anim;
    // Two full rounds and three steps more, so the return to frame 1 is passed twice.
    for (int step = 1; step <= 2 * scr::LogoFrameCount + 3; ++step) {
        scr::AnimationStep(anim);
        // Steps count from 1: step LogoFrameCount shows the last frame and the step after it shows
        // frame 1.
        const int shown = (step - 1) % scr::LogoFrameCount + 1;
        ASSERT_EQ(headless::RowText(22, 23, 36), scr::LogoFrame(shown)) << "step " << step;
        ASSERT_EQ(headless::PausedMillis(), uint64_t(step) * 100);
    }
    EXPECT_EQ(headless::CharAt(22, 22), '#');
    EXPECT_EQ(headless::CharAt(22, 59), '#');
}

TEST_F(Title, AnimatedGetKeyReadsTheKey) {
    headless::Keys("q");
    EXPECT_EQ(scr::AnimatedGetKey(), 'Q');
    headless::ExtendedKey(headless::kF10);
    EXPECT_EQ(scr::AnimatedGetKey(), scr::KeyF10);
    // Each call shows one frame for 100 ms before it takes its key, even though the key was
    // already waiting.
    EXPECT_EQ(headless::PausedMillis(), 200u);
}

} // namespace
