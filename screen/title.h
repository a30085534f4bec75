// The title pictures, credit boxes, logo animation and the file editor's title lines.
#pragma once

#include <string>

namespace scr {

constexpr int LogoFrameCount = 49;
constexpr int LogoFrameMillis = 100;

// The 36-character text of animation frame n (1..49): "|]=" + field + "=[|".
std::string LogoFrame(int n);
void DrawLogoFrame(int n);  // at row 22, column 23, attribute 5 (file editor placement)

// The pictures on rows 12-23 with the cable at rest and the credit boxes (file editor placement).
void DrawPictures();
// The file editor's three title lines (from the area list's last row) and the key line. The
// information lines that follow are the area picker's; it draws them right after this.
void DrawTitleLines(int lastListRow);

}  // namespace scr
