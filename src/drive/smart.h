// CSmart: SMART commands and tables.
#pragma once

#include "ata/ata.h"

class CSmart : public virtual CAta {
public:
};
