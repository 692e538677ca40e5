// CTalq: the application object.  It inherits the user interface and the
// three drive-service classes (which share one CAta), and owns the drive
// records and the application's own fields.
//
// Each area adds its member operations in its own section below.
#pragma once

#include <cstdint>

#include "drive/drv_info.h"
#include "drive/ident.h"
#include "drive/smart.h"
#include "ui/disp_ctl.h"

class CTalq : public CDispCtl, public CIdent, public CSmart, public CDrvInfo {
public:
    // --- Application object and drive records ---

    // --- Entry routine and flows ---

    // --- Title and disclaimer ---

    // --- Abort key ---

    // --- Discovery and configuration screen ---

    // --- Test engine ---

    // --- Outcome dialogs ---

    // --- Unattended runs ---
};
