// Tests of the framework: data.
#include "probe_fixture.h"
