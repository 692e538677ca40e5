// Placeholders for the two unattended flows until they are written: each
// returns at once.  This file is deleted when they land in their own files.
#include "app/talq.h"

int CTalq::RunUnattended(char) { return 0; }

int CTalq::RunFirstDrive(char) { return 0; }
