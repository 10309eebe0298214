// Typed arrays of the host.
#include "host.h"
#include "service_table.h"
#include "services.h"

namespace tavhost {

void AddArrayServices(ServiceTable&) {}
void InstallArrayClasses(Host&) {}

}  // namespace tavhost
