// Raw bytes of host strings and memory blocks, and memory functions.
#ifndef TAVORA_FRAMEWORK_DATA_H
#define TAVORA_FRAMEWORK_DATA_H

#include "binding.h"

#endif
