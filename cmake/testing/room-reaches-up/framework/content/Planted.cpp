// The content room reaching the screens room above it: refused.
#include "framework/screens/AMMasterViewController.h"
