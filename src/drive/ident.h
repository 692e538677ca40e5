// CIdent: IDENTIFY DEVICE and the supported-model table.
#pragma once

#include "ata/ata.h"

class CIdent : public virtual CAta {
public:
};
