// The stand-in server shares nothing with the app but the wire: the check
// must refuse it a view.
#include "platform/ui/View.h"
