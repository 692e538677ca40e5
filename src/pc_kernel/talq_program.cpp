/*
 * Registers the function that explains exit statuses, then runs TalqMain and returns its status.
 */
#include "app/entry.h"
#include "pc_kernel/talq_exit_meaning.h"
#include "platform/pc/pc_backend.h"
#include "platform/pc/program.h"

int ProgramMain(int argc, char** argv) {
    pc::ShowExitStatusOnScreen(pc::TalqExitMeaning, argc, argv);
    return TalqMain(argc, argv);
}
