// The tests' view into a rebuild of a DIR.QLM (datafiles/directory_file.h): a hook called at
// each step of RotateDirectory, so that a test can stop the program at one of them.
#pragma once

namespace datafiles {

enum class RebuildStep { kWritten, kBackupKept, kReplaced };
void OnRebuildStep(void (*hook)(RebuildStep step));

} // namespace datafiles
