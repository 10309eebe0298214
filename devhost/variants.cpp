// Variants of the host.
#include "host.h"
#include "service_table.h"
#include "services.h"

namespace tavhost {

void AddVariantServices(ServiceTable&) {}
void InstallVariantClasses(Host&) {}

}  // namespace tavhost
