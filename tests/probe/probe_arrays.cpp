// The test plug-in: arrays.
#include "binding.h"
