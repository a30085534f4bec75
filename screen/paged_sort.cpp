#include "screen/paged_sort.h"
