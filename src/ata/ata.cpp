#include "ata/ata.h"

#include "platform/platform.h"

// Every field starts at its value in the class definition.
CAta::CAta() = default;

// The application object is static: on the host it is destroyed after the
// simulated PC that handed out the buffers has gone, taking that memory with it.
CAta::~CAta() {
    if (buffersAllocated && platform::Installed()) {
        FreeBuffers();
    }
}
