// Where one run's results go on the stick: a folder named by the date, the
// time and the PC's serial number, so that a row of PCs gives a row of
// folders.
#pragma once

#include <ctime>
#include <string>

namespace live {

// "2026-12-18_014502_PC-4711": the serial as the firmware gives it (DMI),
// with every character a FAT name or a path could trip on replaced by '_',
// cut to 40 characters; "unknown" when there is none.
std::string ResultFolderName(const std::tm& localTime, const std::string& dmiSerial);

}  // namespace live
