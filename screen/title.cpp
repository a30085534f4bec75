#include "screen/title.h"
