// The test plug-in: paths.
#include "binding.h"
