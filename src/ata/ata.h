// CAta: the register-level ATA command layer every drive operation goes through.
// (Filled in by the ATA layer work: register image, waits, command issue, data
// phases, buffers, error kinds.)
#pragma once

#include <cstdint>

class CAta {
public:
    CAta();
    ~CAta();
};
