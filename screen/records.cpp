#include "screen/records.h"
