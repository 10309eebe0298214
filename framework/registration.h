// Registration of declarations with the host.
#ifndef TAVORA_FRAMEWORK_REGISTRATION_H
#define TAVORA_FRAMEWORK_REGISTRATION_H

#include "binding.h"

#endif
