#include "screen/frames.h"
