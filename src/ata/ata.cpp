#include "ata/ata.h"

// Every field starts at its value in the class definition.
CAta::CAta() = default;

CAta::~CAta() {
    if (buffersAllocated) {
        FreeBuffers();
    }
}
