// The tests' reset of the field editor (screen/field_editor.h).
#pragma once

namespace scr {

// Back to the state of a fresh run (insert off, the first recall text).
void ResetFieldEditor();

} // namespace scr
