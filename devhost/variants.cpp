// Variants of the host.
#include "service_table.h"
#include "services.h"

namespace tavhost {

void AddVariantServices(ServiceTable&) {}

}  // namespace tavhost
