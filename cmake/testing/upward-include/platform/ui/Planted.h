// A platform header that reaches up: the layer check must refuse it.
#pragma once
#include "framework/screens/AMMasterViewController.h"
