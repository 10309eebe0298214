// Tests of the framework: paths.
#include "probe_fixture.h"
