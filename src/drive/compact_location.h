// Where a drive keeps its compact result record: the registers of FDh
// (write) and FCh (read back), from the family, the model's letter variant
// and the drive's sense sector.
#pragma once

#include <cstdint>

#include "drive/family.h"

struct CompactLogRegisters {
    uint8_t sectorCount;
    uint8_t lbaMid;
    uint8_t lbaHigh;
    uint8_t device;
};

// `model` is the drive's 40-character model text, `sense` the sector FBh
// returned.
CompactLogRegisters CompactLogRegistersOf(FamilyCode family, const char* model,
                                          const uint8_t* sense, int position);
