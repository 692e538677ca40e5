/*
 * Hands the command line to host::Run and returns its status.
 */
#include "host/run.h"

int main(int argc, char** argv) { return host::Run(argc, argv); }
