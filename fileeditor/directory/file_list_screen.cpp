#include "fileeditor/directory/file_list_screen.h"

namespace fe::dir {

void FileListScreen() {}

}  // namespace fe::dir
