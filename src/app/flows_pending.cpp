// Placeholders for the three flows until they are written: each returns at
// once (the interactive one after the disclaimer).  This file is deleted
// when the flows land in their own files.
#include "app/talq.h"

// For now the interactive run shows the title and the disclaimer and ends;
// nothing is allocated and no drive is touched yet.
int CTalq::RunInteractive() {
    if (ShowDisclaimer() != 1) return 0;
    return 0;
}

int CTalq::RunUnattended(char) { return 0; }

int CTalq::RunFirstDrive(char) { return 0; }
