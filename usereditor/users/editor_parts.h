// The pieces of the individual editor that live in their own files.
#pragma once

#include <string>

#include "records/user_record.h"

namespace ue::users {

// The four array windows of keys T, U, Y and Z; each puts its block back when it closes.
void BallotsWindow(rec::UserRecord& u);
void SetUpsWindow(rec::UserRecord& u);
void MiscIntsWindow(rec::UserRecord& u);
void MiscRealsWindow(rec::UserRecord& u);

// The phone mask typed after the prompt: digits only, "(", ")" and "-" put in by themselves,
// ends at 13 characters. Escape gives up and keeps the old number (false).
bool ReadPhone(std::string& phone);

// Blanks the prompt line (row 21) over n columns from column 10, and row 22 over m.
void ClearPromptLines(int n, int m = 0);

} // namespace ue::users
