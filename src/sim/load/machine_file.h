// The machine description loader: a JSON file into a MachineConfig.
//
// Top level: realTime (and whether it was given), startTime ("YYYY-MM-DD HH:MM:SS"), windows, videoMode,
// dosVersion ("6.20"), memoryBytes, drives.  Per drive: position (0-3,
// required), sectors (1 to 268435455, required), model, serial, firmware,
// variantByte, badSectors, smart {supported, thresholdExceeded, attributes
// [[id, flags, current, worst], ...], thresholds [[id, threshold], ...]},
// image, faults (names and rules of drive_faults.h: {do, commands, lbas, nth,
// ...}), faultLbas {fault name: LBA},
// mediaRate [outer MB/s, inner MB/s], family, guard [five bytes],
// errorLists {list31: [[senseKey, asc, ascq], ...], list32: [...]}, logArea.
// A drive entry {position, device} names a real drive instead (the machine
// opens it through the host's device factory).
//
// A bad file gives one line naming the file and the field; unknown fields
// are errors, and so are a key given twice, a NUL byte and a number out of
// range.  The file is read only when it is a regular file of at most 1 MB
// (a FIFO or a device is refused, never waited on or read without end).
// Loading changes no file: it reads the machine file, and looks at the
// drive files it names (drive_files.h), so that a run never starts with one
// it would lose.  Relative `image` and `logArea` names are taken from the
// machine file's folder, so every front end that loads a file gets the same
// drives.
#pragma once

#include <string>

#include "sim/pc/machine_config.h"

namespace sim {

bool LoadMachineFile(const std::string& path, MachineConfig* out, std::string* error);

// The same for a text already read, without looking at the drive files;
// `name` stands for the file in messages and its folder is where relative
// file names lead.
bool ParseMachineText(const std::string& text, const std::string& name, MachineConfig* out,
                      std::string* error);

}  // namespace sim
