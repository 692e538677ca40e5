// The program's entry routine: command line, environment checks, one flow,
// closing lines.  Returns the exit status.
#pragma once

int TalqMain(int argc, char** argv);
