// Host strings as text in a known encoding.
#ifndef TAVORA_FRAMEWORK_TEXT_H
#define TAVORA_FRAMEWORK_TEXT_H

#include "binding.h"

#endif
