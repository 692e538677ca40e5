#include "app/entry.h"
#include "platform/pc/program.h"

int ProgramMain(int argc, char** argv) { return TalqMain(argc, argv); }
