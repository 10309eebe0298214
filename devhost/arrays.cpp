// Typed arrays of the host.
#include "service_table.h"
#include "services.h"

namespace tavhost {

void AddArrayServices(ServiceTable&) {}

}  // namespace tavhost
