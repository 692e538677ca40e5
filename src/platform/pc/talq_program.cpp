/*
 * Sets up the on-screen exit status, then runs TalqMain and returns its result.
 */
#include "app/entry.h"
#include "platform/pc/pc_backend.h"
#include "platform/pc/program.h"
#include "platform/pc/talq_exit_meaning.h"

int ProgramMain(int argc, char** argv) {
    pc::ShowExitStatusOnScreen(pc::TalqExitMeaning, argc, argv);
    return TalqMain(argc, argv);
}
