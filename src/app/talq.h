// CTalq: the application object.  It inherits the user interface and the
// three drive-service classes (which share one CAta), and owns the drive
// records and the application's own fields.
//
// Each area adds its member operations in its own section below.
#pragma once

#include <cstdint>

#include "app/drive_record.h"
#include "drive/drv_info.h"
#include "drive/ident.h"
#include "drive/smart.h"
#include "ui/disp_ctl.h"

class CTalq : public CDispCtl, public CIdent, public CSmart, public CDrvInfo {
public:
    // --- Application object and drive records ---

    // Clock slots read by ReadClock.
    static constexpr int kSlotTestStart = 0;
    static constexpr int kSlotTestEnd = 1;
    static constexpr int kSlotResultLog = 2;
    static constexpr int kClockSlots = 3;

    // Own fields.  The one object has static storage and starts zero-filled,
    // so none of them needs an initial value.
    DriveRecord* records;      // kDrivePositions records, allocated by the flow that starts
    uint8_t abortRequested;    // F10 answered with Yes during a drive operation
    uint8_t smartResult;       // result byte of the last SMART check
    uint8_t errorClass;        // why the last test failed: 2..7
    uint8_t blocksRestorable;  // the run found bad blocks few enough to restore
    uint16_t compMinutes;      // estimated COMPREHENSIVE TEST duration
    ClockDate clockDate[kClockSlots];
    ClockTime clockTime[kClockSlots];

    void ReadClock(int slot);
    static uint16_t FromBcd(uint8_t value);
    void ResetBadBlocks(int position);
    void ClearTimes(int position);
    void StoreTestTimes(int position, TestPhase phase);
    void SetOutcome(int position, uint8_t passed, uint8_t group, uint8_t detail);
    void ComposeCodeSuffix(int position);

    // --- Entry routine and flows ---

    // The three flows the entry routine hands control to.  The values of
    // RunInteractive and RunUnattended are not used; RunFirstDrive returns
    // the program's exit status.
    int RunInteractive();
    int RunUnattended(char modeLetter);
    int RunFirstDrive(char kindLetter);

    // --- Title and disclaimer ---
    // Paints the title screen: the product name, version and maker's notice.
    void ShowTitle();
    // Title and the two disclaimer pages: 1 when the user chose Agree, 0 for
    // Quit or Esc.
    uint8_t ShowDisclaimer();

    // --- Abort key ---
    // Never waits: true only when F10 was waiting and the user confirmed the
    // quit question with Yes.  Any other waiting keystroke is consumed.
    bool PollAbortKey();

    // --- Discovery and configuration screen ---

    // --- Test engine ---

    // --- Outcome dialogs ---

    // --- Unattended runs ---
};
