// Tests of the framework: text.
#include "probe_fixture.h"
