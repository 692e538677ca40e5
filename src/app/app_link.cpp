// The drive services' requests to the application object (drive/app_link.h).
#include "drive/app_link.h"

#include "app/talq.h"

namespace {

// CIdent and CDrvInfo only ever exist as bases of the one application object.
template <class Service>
CTalq& AppOf(Service& service) {
    return static_cast<CTalq&>(service);
}

}  // namespace

namespace applink {

bool AbortConfirmed(CIdent& ident) {
    CTalq& app = AppOf(ident);
    if (!app.PollAbortKey()) return false;
    app.abortRequested = 1;
    return true;
}

DriveRecord& Record(CDrvInfo& info, int position) { return AppOf(info).records[position]; }

void SetErrorClass(CDrvInfo& info, uint8_t errorClass) { AppOf(info).errorClass = errorClass; }

const CIdent& Identity(CDrvInfo& info) { return AppOf(info); }

void ReadRecordClock(CDrvInfo& info, ClockDate* date, ClockTime* time) {
    CTalq& app = AppOf(info);
    app.ReadClock(CTalq::kSlotResultLog);
    *date = app.clockDate[CTalq::kSlotResultLog];
    *time = app.clockTime[CTalq::kSlotResultLog];
}

}  // namespace applink
