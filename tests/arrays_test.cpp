// Tests of the framework: arrays.
#include "probe_fixture.h"
