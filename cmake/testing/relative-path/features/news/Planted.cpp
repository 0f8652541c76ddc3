// A path that climbs out of its folder hides which layer it reaches: refused.
#include "../../app/RootViewController.h"
