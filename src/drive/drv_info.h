// CDrvInfo: the vendor commands, error classification and the result record.
#pragma once

#include "ata/ata.h"

class CDrvInfo : public virtual CAta {
public:
};
