// The check program's view of the primary channel: it follows the READ
// VERIFY commands a step sends (first and last sector, gaps between them),
// and it answers the vendor sense command that QEMU's drive lacks.
//
// The sense answer is that of a drive after an unrecovered read error
// (medium error 03h, additional code 11h, at the offsets of every family's
// layout), so a read that QEMU failed can be told as a bad sector and logged
// by the engine.  QEMU ends a read it fails as an aborted command (ABRT),
// where a drive reports uncorrectable data (UNC), which the engine needs
// before it logs a bad sector: the watch shows a failed read's error
// register as a drive would.  Every other command goes to the drive.
#pragma once

#include <cstdint>

#include "platform/forwarding_backend.h"
#include "platform/task_file.h"

namespace check {

struct VerifyTrace {
    uint32_t commands = 0;
    uint32_t first = 0;
    uint32_t last = 0;   // last sector of the last command
    uint32_t gaps = 0;   // commands that did not start behind the previous one
    uint32_t reads = 0;  // READ SECTORS commands
    uint32_t portAccesses = 0;  // byte and word accesses of any port
    // The same accesses by kind: alternate-status reads, status reads,
    // reads of any other port, writes.
    uint32_t alternateStatusReads = 0;
    uint32_t statusReads = 0;
    uint32_t otherReads = 0;
    uint32_t writes = 0;
    uint32_t keyChecks = 0;     // each reads the keyboard controller's status once
    uint32_t tickReadings = 0;  // each reads the time-stamp counter
    // A digest of every access in order (direction, port, value): two scans
    // with the same digest sent and saw the same bytes at the same ports.
    uint32_t sequence = kSequenceStart;

    static constexpr uint32_t kSequenceStart = 2166136261u;
    void Accessed(bool write, uint16_t port, uint32_t value);
};

class MediaWatch : public platform::ForwardingBackend {
public:
    using platform::ForwardingBackend::ForwardingBackend;

    uint8_t InByte(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    uint16_t InWord(uint16_t port) override;
    void InDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    bool KeyCheck(platform::KeyStroke* next) override;
    uint32_t TickCount() override;

    VerifyTrace trace;

private:
    // What a byte read answers: the drive's byte, or the watch's own.
    uint8_t AnsweredByte(uint16_t port);
    void CommandWritten(uint8_t command);
    uint16_t NextSenseWord();

    uint8_t block_[8] = {};  // last values written to 1F0h..1F7h
    bool answeringSense_ = false;
    bool mediaRead_ = false;  // the last command reads sectors
    uint32_t senseWordsLeft_ = 0;
};

}  // namespace check
