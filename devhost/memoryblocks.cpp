// Memory blocks of the host.
#include "service_table.h"
#include "services.h"

namespace tavhost {

void AddMemoryBlockServices(ServiceTable&) {}

}  // namespace tavhost
