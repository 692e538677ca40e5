// The same frame compiled with and without the unwind tables a throw from
// the machine needs to cross it.
#pragma once

int CallWithUnwindTables(int (*callback)());
int CallWithoutUnwindTables(int (*callback)());
