// The test plug-in: text.
#include "binding.h"
