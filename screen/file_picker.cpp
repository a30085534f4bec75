#include "screen/file_picker.h"
