// What the drive services may ask of the application object they are part
// of: the classification of a failed command logs into the drive records and
// sets errorClass, the identification polls the abort key, and the result
// record is built from the drive record, the clock and the identity of the
// drive under test.  Implemented once in app/app_link.cpp, where the one cast
// from a service to the application object lives; plain calls, no virtual
// functions.
#pragma once

#include <cstdint>

#include "drive/shared_types.h"

class CIdent;
class CDrvInfo;

namespace applink {

// F10 was waiting and the quit question was answered Yes: abortRequested is
// set and the result is true.  Never waits.
bool AbortConfirmed(CIdent& ident);

// The drive record of a position (0..3).
DriveRecord& Record(CDrvInfo& info, int position);
// Why the test fails (an error class).
void SetErrorClass(CDrvInfo& info, uint8_t errorClass);
// The identification of the drive under test (its family and model).
const CIdent& Identity(CDrvInfo& info);
// Reads the clock into the result log's slot and hands the reading out.
void ReadRecordClock(CDrvInfo& info, ClockDate* date, ClockTime* time);

}  // namespace applink
