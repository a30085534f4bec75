// For tests only: a hook called at each step of a file's output, so that a test can stop the
// program at one of them or count them.
#pragma once

namespace arc {

// The work file created, a buffer written to it (each time), everything written and dated, the
// file in place.
enum class OutputStep { kCreated, kWritten, kWhole, kLanded };
void OnOutputStep(void (*hook)(OutputStep step));

} // namespace arc
