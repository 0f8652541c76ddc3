// A header named without its folder: refused.
#include "Commons.h"
