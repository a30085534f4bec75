#include "screen/format.h"
