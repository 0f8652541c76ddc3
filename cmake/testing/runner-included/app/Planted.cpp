// Nothing includes the runner: refused.
#include "cmd/zembravaru/FeatureScreens.h"
