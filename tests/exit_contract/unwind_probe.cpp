// A system-side frame between a caller and a callback that throws, compiled
// as the system is (no exceptions of its own).
#include "unwind_probe.h"

// The addition after the call keeps the frame on the stack (no tail call).
int PROBE_NAME(int (*callback)()) { return callback() + 1; }
