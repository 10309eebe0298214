// Folder items of the host.
#include "service_table.h"
#include "services.h"

namespace tavhost {

void AddFolderItemServices(ServiceTable&) {}

}  // namespace tavhost
