// The test plug-in: data.
#include "binding.h"
