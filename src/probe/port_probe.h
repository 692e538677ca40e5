// A fixed sequence of register-level operations on the legacy ATA ports,
// each followed by a line with the registers read back.  The same sequence
// runs on any machine behind the platform interface (the simulated PC, a
// PC or an emulator), so that the lines of two machines can be compared.
//
// Expects a drive at position 0 (primary master), nothing at position 1 and
// an empty secondary channel.  Every line starts with "probe ", followed by
// the operation's name.
#pragma once

namespace probe {

void RunPortProbe();

}  // namespace probe
