// Placeholders for the three flows until they are written: each returns at
// once.  This file is deleted when the flows land in their own files.
#include "app/talq.h"

int CTalq::RunInteractive() { return 0; }

int CTalq::RunUnattended(char) { return 0; }

int CTalq::RunFirstDrive(char) { return 0; }
