// Memory blocks, folder-item paths and small host helpers.
#ifndef TAVORA_FRAMEWORK_BLOCKS_AND_PATHS_H
#define TAVORA_FRAMEWORK_BLOCKS_AND_PATHS_H

#include "binding.h"

#endif
