#include "screen/sort_items.h"
