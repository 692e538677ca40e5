#include "ata/ata.h"

CAta::CAta() = default;
CAta::~CAta() = default;
