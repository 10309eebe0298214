#include "blocks_and_paths.h"
