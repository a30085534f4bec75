#include "screen/field_editor.h"
