// The foundation floor reaching the ui floor above it: refused.
#include "platform/ui/View.h"
