// One legacy ATA channel as the ports see it: the command block registers
// (base + 0..7) shared by master and slave, and the control block register
// (alternate status / device control).
//
// Writes of the command block reach both devices; bit 4 of the device
// register selects the one that answers reads and takes commands.  SRST in
// the device control register resets both devices and selects device 0,
// unless the channel keeps the selection (as QEMU does).
//
// Positions without a drive:
// - A channel without any drive floats: every register reads the float value
//   (FFh by default, so BSY reads as set; 7Fh with a pull-down on DD7; 00h as
//   QEMU shows), the data register FFFFh, FF7Fh or 0000h;
//   writes go nowhere.
// - When only the other device of the channel exists and the empty position
//   is selected, Status and Alternate Status read 00h (BSY and DRDY clear,
//   as QEMU's IDE shows), the error, sector count, LBA and device registers
//   read the present device's shadow registers (it latched the same
//   writes), the data register reads FFFFh, and a command goes nowhere.
//   A channel may instead keep a register copy for the empty position (as
//   QEMU does): it takes the host's writes, a reset gives it the signature
//   of no device (sector count and LBA low 01h, LBA mid and high FFh, error
//   00h, device A0h), and the error register reads only what the copy holds.
// Polling the status of a device that cannot take a command (busy, not
// ready, or absent) moves the clock by up to 1 ms, so a host's time limit
// costs few polls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/core/clock.h"
#include "sim/drive/ata_drive.h"
#include "sim/drive/channel_device.h"
#include "sim/drive/command_trace.h"

namespace sim {

class AtaChannel {
public:
    // An empty channel; `index` 0 is the primary channel, 1 the secondary.
    AtaChannel(Clock& clock, int index, uint8_t floatValue = 0xFF);
    // Whether SRST selects device 0 (the standard) or leaves the selection.
    void SetResetSelectsDevice0(bool selects) { resetSelectsDevice0_ = selects; }
    // Where the commands of both positions and the resets are recorded; set
    // before devices are attached.
    void SetTrace(CommandTrace* trace) { trace_ = trace; }
    // Whether an empty position shows a register copy of its own instead of
    // the present device's registers.
    void SetEmptyPositionKeepsRegisters(bool keeps) { emptyKeepsRegisters_ = keeps; }
    ~AtaChannel();

    // Puts a device at position `device` (0 master, 1 slave).
    void Attach(int device, std::unique_ptr<ChannelDevice> attached);
    // The simulated drive is reached without a virtual call.
    void Attach(int device, std::unique_ptr<AtaDrive> attached) {
        AtaDrive* drive = attached.get();
        Attach(device, std::unique_ptr<ChannelDevice>(std::move(attached)));
        simulated_[device] = drive;
        NoteAnswering();
    }
    // "primary master" ... "secondary slave": how lines about a device start.
    std::string Label(int device) const;
    // Where devices log host protocol mistakes and broken model invariants.
    std::vector<std::string>* ViolationLog() { return &violations_; }
    AtaChannel(const AtaChannel&) = delete;
    AtaChannel& operator=(const AtaChannel&) = delete;

    // offset 0 is the data register (16 bits), 1..7 the byte registers.
    // A host reads the registers of a simulated drive many times a command,
    // so that read is inline; the drive ends its own trace entries.
    uint8_t ReadRegister(uint8_t offset) {
        if (answering_ != nullptr) return answering_->ReadRegister(offset);
        return ReadRegisterNoted(offset);
    }
    void WriteRegister(uint8_t offset, uint8_t value);
    uint16_t ReadData();
    // The selected device's data-in words that can move at once (see
    // channel_device.h), and moving them.
    size_t DataWordsReady();
    void ReadDataWords(uint8_t* bytes, size_t words);
    void WriteData(uint16_t value);
    uint8_t ReadAlternateStatus() {
        if (answering_ != nullptr) return answering_->ReadAltStatus();
        return AlternateStatusNoted();
    }
    void WriteDeviceControl(uint8_t value);

    // For tests and tools: the device at `device`, null when the position
    // is empty.
    ChannelDevice* Device(int device) { return devices_[device].get(); }
    int SelectedDevice() const { return selected_; }
    // INTRQ: the selected device's pending interrupt, unless nIEN masks it.
    bool InterruptLine() const;
    // Host accesses that broke the register protocol, and broken model
    // invariants, one line each.
    const std::vector<std::string>& Violations() const { return violations_; }

private:
    ChannelDevice* Selected() { return devices_[selected_].get(); }
    ChannelDevice* Neighbour() { return devices_[selected_ ^ 1].get(); }
    bool Empty() const { return !devices_[0] && !devices_[1]; }
    uint8_t AbsentStatus();
    int Position(int device) const { return index_ * 2 + device; }
    void TraceCommand(uint8_t opcode);
    void NoteRead() {
        if (!read_[selected_]) NoteFirstRead();
    }
    void NoteFirstRead();
    // Called wherever the selection, the first-read notes or the devices
    // change.
    void NoteAnswering() { answering_ = read_[selected_] ? simulated_[selected_] : nullptr; }
    uint8_t TraceEnd(uint8_t status);
    // Reads that note the first read of a position, or reach a position
    // that holds no simulated drive.
    uint8_t ReadRegisterNoted(uint8_t offset);
    uint8_t AlternateStatusNoted();
    uint8_t EmptyPositionRegister(uint8_t offset);

    // The register copy of an empty position, by register offset (1 error
    // .. 6 device).
    struct EmptyRegisters {
        std::array<uint8_t, 7> value;
        static EmptyRegisters AfterReset() { return {{0, 0x00, 0x01, 0x01, 0xFF, 0xFF, 0xA0}}; }
    };

    Clock& clock_;
    std::array<std::unique_ptr<ChannelDevice>, 2> devices_;
    std::array<bool, 2> tracesItself_{};  // the device records its own commands
    std::array<AtaDrive*, 2> simulated_{};  // the device when it is a simulated drive
    // The selected simulated drive once the host has read its registers:
    // it answers register reads with nothing else to note.
    AtaDrive* answering_ = nullptr;
    std::vector<std::string> violations_;
    CommandTrace* trace_ = nullptr;
    std::array<uint8_t, 8> written_{};  // the command block as last written
    int index_;
    int selected_ = 0;
    bool read_[2] = {};  // the host has read the registers of this device
    uint8_t control_ = 0;
    uint8_t floatValue_;
    bool resetSelectsDevice0_ = true;
    bool emptyKeepsRegisters_ = false;
    EmptyRegisters emptyRegisters_ = EmptyRegisters::AfterReset();
    std::string name_;
};

}  // namespace sim
