// Test support may reach the stand-in server and its own layer, not a
// layer above it: refused.
#include "framework/screens/AMMasterViewController.h"
