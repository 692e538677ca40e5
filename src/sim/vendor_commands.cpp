// The vendor commands of the simulated ZORVALE drives (registered into the
// drive's command table next to the standard ones).
#include "sim/ata_drive.h"

namespace sim {

void RegisterVendorCommands(CommandTable&) {}

}  // namespace sim
