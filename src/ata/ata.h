// CAta: the register-level ATA command layer every drive operation goes through.
//
// It keeps an image of the command block registers (TaskFile), sends it to a
// drive after two readiness waits, runs the PIO data phase through the two
// transfer buffers, reads every register back on completion, and records the
// kind and text of a failure.  Every operation is given the channel
// (0 primary, non-zero secondary); nothing remembers the last drive addressed.
//
// Calling order for a command: fill TaskFile (LoadTaskFile or direct
// assignment), optionally explicitCountMode/explicitCount and timeoutSeconds,
// IssueCommand, then read the result fields or errorKind/errorText.
#pragma once

#include <cstdint>

class CAta {
public:
    // What follows the command register write.
    enum Protocol : uint8_t {
        NonData = 0,  // wait for BSY clear, check ERR, read the result registers
        DataIn = 1,   // PIO data-in phase into readBuffer
        DataOut = 2,  // PIO data-out phase from writeBuffer
    };

    // Why the last command failed (errorKind).
    enum ErrorKind : uint8_t {
        KindNone = 0,
        KindDrqAssertTimeout = 1,  // "DRQ Assert Timeout"
        KindBsyClearTimeout = 2,   // "BSY Clear Timeout"
        KindDeviceNotReady = 3,    // "Device Not Ready"
        KindDataUnderrun = 5,      // "Data Underrun"
        KindDataOverrun = 6,       // "Data Overrun": DRQ after the last block, or no room in the buffer
        KindDeviceError = 8,       // ERR set: text chosen by the error register value
        KindDmaDataOverrun = 20,   // "DMA Data Overrun"
        KindRecoveredError = 30,   // "Recovered Error"
    };

    static constexpr uint16_t kDefaultTimeoutSeconds = 60;
    static constexpr uint8_t kErrorTextSize = 20;

    // The command block registers in register order.
    struct TaskFileImage {
        uint8_t features = 0x00;
        uint8_t sectorCount = 0x00;  // 0 means 256 sectors for the data phase
        uint8_t lbaLow = 0x01;       // sector number / LBA 0-7
        uint8_t lbaMid = 0x00;       // cylinder low / LBA 8-15
        uint8_t lbaHigh = 0x00;      // cylinder high / LBA 16-23
        uint8_t device = 0xA0;       // device/head
        uint8_t command = 0x00;
    };

    CAta();
    ~CAta();
    CAta(const CAta&) = delete;
    CAta& operator=(const CAta&) = delete;

    // Command issue (ata_issue.cpp).
    // Inline: every command of a scan loads its task file.
    void LoadTaskFile(uint8_t features, uint8_t sectorCount, uint8_t lbaLow, uint8_t lbaMid,
                      uint8_t lbaHigh, uint8_t device, uint8_t command) {
        TaskFile = {features, sectorCount, lbaLow, lbaMid, lbaHigh, device, command};
    }
    bool IssueCommand(uint8_t channel, Protocol protocol);
    bool WaitNotBusy(uint8_t channel);
    bool WaitReady(uint8_t channel);
    bool CompleteNonData(uint8_t channel);
    uint8_t ReadResultRegisters(uint8_t channel);  // returns the alternate status
    void SoftReset(uint8_t channel);

    // Data phases (ata_pio.cpp).  Reached through IssueCommand.
    bool PioDataIn(uint8_t channel);
    bool PioDataOut(uint8_t channel);
    void ReadDataBlock(uint16_t sectors, uint16_t dataPort, uint8_t* destination);
    void WriteDataBlock(uint16_t sectors, uint16_t dataPort, const uint8_t* source);

    // Transfer buffers (ata_buffers.cpp).  The program runs with a 64 KB read
    // buffer (128 sectors, the longest read) and a 32 KB write buffer.
    static constexpr uint32_t kReadBufferBytes = 65536;
    static constexpr uint32_t kWriteBufferBytes = 32768;
    bool AllocateBuffers(uint32_t readSize, uint32_t writeSize);
    void FreeBuffers();
    uint32_t CompareBuffers(uint32_t readOffset, uint32_t writeOffset, uint32_t count) const;

    // Failure recording (ata_error.cpp).
    void SetError(uint8_t channel, uint8_t kind);

    // Register image and results.
    TaskFileImage TaskFile;
    uint8_t deviceControl = 0x00;  // last value written to the device control register
    uint8_t resultSectorCount = 0x00;
    uint8_t resultLbaLow = 0x01;
    uint8_t resultLbaMid = 0x00;
    uint8_t resultLbaHigh = 0x00;
    uint8_t resultDevice = 0xA0;
    uint8_t errorRegister = 0x00;
    uint8_t status = 0x00;     // last status register value read
    uint8_t altStatus = 0x00;  // last alternate status value read

    // Failure of the last command.
    uint8_t errorKind = KindNone;
    char errorText[kErrorTextSize] = {};

    // Waits and data phase state.
    uint16_t timeoutSeconds = kDefaultTimeoutSeconds;  // limit of every wait; 0: no limit
    uint8_t multipleCount = 1;         // sectors per DRQ block
    bool explicitCountMode = false;    // phase length from explicitCount
    uint16_t explicitCount = 0;
    uint8_t eccByteCount = 4;          // extra bytes after the first block of a long transfer
    bool longTransfer = false;         // set for READ LONG / WRITE LONG
    bool checkRecoveredError = false;  // error register bit 3 ends a phase
    uint16_t remainingSectors = 256;

    // Transfer buffers: every data-in phase lands at readBuffer[0], every
    // data-out phase is taken from writeBuffer[0].
    uint8_t* readBuffer = nullptr;
    uint8_t* writeBuffer = nullptr;
    uint32_t readBufferSize = 0;
    uint32_t writeBufferSize = 0;
    bool buffersAllocated = false;

private:
    bool TimeLimitPassed(uint32_t startTick) const;
    void WaitStatusValid(uint8_t channel);
    uint16_t DataPhaseLength(Protocol protocol) const;
    bool DataPhaseFits(uint8_t channel, Protocol protocol);
    void StartDataPhase(Protocol protocol);
    void CountBlockDone();
    void FitBlockToRemaining();
    bool BlockEndedCleanly(uint8_t channel, uint16_t statusPort);
    bool FinishDataPhase(uint8_t channel);
    void MoveEccBytesIn(uint16_t dataPort);
    void MoveEccBytesOut(uint16_t dataPort);
    bool RecoveredErrorSeen(uint8_t channel);
    bool Fail(uint8_t channel, uint8_t kind);
};
