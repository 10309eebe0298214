// Text values of the host.
#include "service_table.h"
#include "services.h"

namespace tavhost {

void AddTextServices(ServiceTable&) {}

}  // namespace tavhost
