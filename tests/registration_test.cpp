// Tests of the framework: registration.
#include "probe_fixture.h"
