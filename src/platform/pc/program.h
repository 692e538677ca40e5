// The program a kernel runs once the PC backend is installed: TALQ's entry
// routine in the TALQ kernel, the check program in the check kernel.
// Returns the exit status.
#pragma once

int ProgramMain(int argc, char** argv);
