// The one application object.  It has static storage, so it is built (CAta
// first) before the entry routine runs, starts zero-filled, and is destroyed
// after the entry routine has returned.
#include "app/entry.h"
#include "app/talq.h"

namespace {

CTalq application;

}  // namespace

int TalqMain(int argc, char** argv) { return TalqMain(application, argc, argv); }
