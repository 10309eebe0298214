// Typed host arrays, properties and variants.
#ifndef TAVORA_FRAMEWORK_ARRAYS_H
#define TAVORA_FRAMEWORK_ARRAYS_H

#include "binding.h"

#endif
