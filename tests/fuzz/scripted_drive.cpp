/*
 * Simulates the ATA registers of two drive channels in memory, so a test can see exactly what the
 * host sent and choose what it gets back. Register writes only collect in a channel until the
 * command register is written; that logs the task file, asks the onCommand callback for a reply
 * and loads it into the channel. Status reads and dword transfers then work on that loaded state,
 * with DRQ deciding whether data may move. Keys, allocations and program exit are scripted too, so
 * a test never blocks or ends the process through them.
 */
#include "scripted_drive.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace test {

namespace {

constexpr uint8_t kReady = 0x50;       // DRDY | DSC
constexpr uint8_t kReadyDrq = 0x58;    // DRDY | DSC | DRQ
constexpr uint8_t kReadyError = 0x51;  // DRDY | DSC | ERR
constexpr uint8_t kBusy = 0x80;

}  // namespace

FakeDriveMachine::FakeDriveMachine() {
    onCommand = [](const IssuedCommand&) { return Reply::Ok(); };
}

FakeDriveMachine::~FakeDriveMachine() = default;

std::vector<uint8_t> FakeDriveMachine::Opcodes() const {
    std::vector<uint8_t> opcodes;
    for (const IssuedCommand& c : commands) opcodes.push_back(c.command);
    return opcodes;
}

// Maps a port to its channel, or null when neither channel has it. For example, 0x177 gives the
// second channel with offset 7, the status and command register. The control flag is also true on
// a null result, so callers test the pointer first.
FakeDriveMachine::Channel* FakeDriveMachine::ChannelAt(uint16_t port, int* offset,
                                                       bool* control) {
    *control = false;
    if (port >= 0x1F0 && port <= 0x1F7) {
        *offset = port - 0x1F0;
        return &channels_[0];
    }
    if (port >= 0x170 && port <= 0x177) {
        *offset = port - 0x170;
        return &channels_[1];
    }
    *offset = 0;
    *control = true;
    if (port == 0x3F6) return &channels_[0];
    if (port == 0x376) return &channels_[1];
    return nullptr;
}

void FakeDriveMachine::StartCommand(int index, uint8_t opcode) {
    Channel& ch = channels_[index];
    IssuedCommand issued;
    issued.channel = static_cast<uint8_t>(index);
    issued.features = ch.features;
    issued.sectorCount = ch.sectorCount;
    issued.lbaLow = ch.lbaLow;
    issued.lbaMid = ch.lbaMid;
    issued.lbaHigh = ch.lbaHigh;
    issued.device = ch.device;
    issued.command = opcode;
    commands.push_back(issued);
    // An index stays valid when a later push_back reallocates the vector; a pointer to the entry
    // would not.
    ch.current = static_cast<int>(commands.size()) - 1;

    // The command is logged before the callback runs, so a callback that looks at commands already
    // finds this one at the end.
    const Reply reply = onCommand(commands.back());
    ch.dataIn = reply.dataIn;
    ch.dataInPos = 0;
    ch.dataOutLeft = reply.dataOutBytes;
    ch.error = 0;
    // Applied whatever the outcome, so a failing command can also leave registers such as the
    // failing LBA.
    if (reply.registers) {
        ch.sectorCount = (*reply.registers)[0];
        ch.lbaLow = (*reply.registers)[1];
        ch.lbaMid = (*reply.registers)[2];
        ch.lbaHigh = (*reply.registers)[3];
        ch.device = (*reply.registers)[4];
    }
    switch (reply.outcome) {
    case Reply::Outcome::Busy:
        ch.status = kBusy;
        break;
    case Reply::Outcome::Error:
        ch.status = kReadyError;
        ch.error = reply.error;
        // A failed command has no data phase, even if the reply carried data.
        ch.dataIn.clear();
        ch.dataOutLeft = 0;
        break;
    case Reply::Outcome::Ok:
        ch.status = (!ch.dataIn.empty() || ch.dataOutLeft) ? kReadyDrq : kReady;
        break;
    }
}

void FakeDriveMachine::ClearBusy(int channel) {
    channels_[channel].status = kReady;
    channels_[channel].error = 0;
}

uint8_t FakeDriveMachine::InByte(uint16_t port) {
    int offset;
    bool control;
    Channel* ch = ChannelAt(port, &offset, &control);
    if (!ch) return 0xFF;
    // The control port reads the same status as offset 7, and neither read changes any state.
    if (control) return ch->status;
    switch (offset) {
    case 1: return ch->error;
    case 2: return ch->sectorCount;
    case 3: return ch->lbaLow;
    case 4: return ch->lbaMid;
    case 5: return ch->lbaHigh;
    case 6: return ch->device;
    case 7: return ch->status;
    default: return 0xFF;
    }
}

void FakeDriveMachine::OutByte(uint16_t port, uint8_t value) {
    int offset;
    bool control;
    Channel* ch = ChannelAt(port, &offset, &control);
    if (!ch) return;
    const int index = ch == &channels_[0] ? 0 : 1;
    if (control) {
        // SRST takes effect on the write that sets it: pending data is dropped and the status
        // changes at once. Writing the bit back to 0 does nothing here.
        if (value & 0x04) {
            ++resets[index];
            ch->status = readyAfterReset ? kReady : 0x00;
            ch->error = 0x01;  // diagnostic code: no error
            ch->dataIn.clear();
            ch->dataOutLeft = 0;
        }
        return;
    }
    switch (offset) {
    case 1: ch->features = value; break;
    case 2: ch->sectorCount = value; break;
    case 3: ch->lbaLow = value; break;
    case 4: ch->lbaMid = value; break;
    case 5: ch->lbaHigh = value; break;
    case 6: ch->device = value; break;
    case 7: StartCommand(index, value); break;
    default: break;
    }
}

// Data moves through the dword calls only; words written here are not recorded.
uint16_t FakeDriveMachine::InWord(uint16_t) { return 0; }
void FakeDriveMachine::OutWord(uint16_t, uint16_t) {}

void FakeDriveMachine::InDwords(uint16_t port, uint32_t* dest, uint32_t count) {
    int offset;
    bool control;
    Channel* ch = ChannelAt(port, &offset, &control);
    auto* out = reinterpret_cast<uint8_t*>(dest);
    const uint32_t bytes = count * 4;
    // Cleared first, so a read without DRQ or past the offered data yields zeros instead of stale
    // memory.
    std::memset(out, 0, bytes);
    if (!ch || control || offset != 0 || (ch->status & 0x08) == 0) return;
    const uint32_t available = static_cast<uint32_t>(ch->dataIn.size()) - ch->dataInPos;
    const uint32_t moved = bytes < available ? bytes : available;
    std::memcpy(out, ch->dataIn.data() + ch->dataInPos, moved);
    ch->dataInPos += moved;
    if (ch->current >= 0) commands[ch->current].dataInBytesRead += moved;
    // DRQ stays up until the last byte is taken: with 1024 bytes offered, a first read of 128
    // dwords leaves 512 and status 0x58, the second brings 0x50.
    if (ch->dataInPos >= ch->dataIn.size()) ch->status = kReady;
}

void FakeDriveMachine::OutDwords(uint16_t port, const uint32_t* src, uint32_t count) {
    int offset;
    bool control;
    Channel* ch = ChannelAt(port, &offset, &control);
    if (!ch || control || offset != 0 || (ch->status & 0x08) == 0) return;
    const auto* in = reinterpret_cast<const uint8_t*>(src);
    const uint32_t bytes = count * 4;
    if (ch->current >= 0) {
        std::vector<uint8_t>& sink = commands[ch->current].dataOut;
        sink.insert(sink.end(), in, in + bytes);
    }
    // Stops at zero, since an unsigned subtraction would wrap when the host sends more than was
    // asked; the surplus is still recorded.
    ch->dataOutLeft = bytes < ch->dataOutLeft ? ch->dataOutLeft - bytes : 0;
    if (ch->dataOutLeft == 0) ch->status = kReady;
}

bool FakeDriveMachine::KeyCheck(platform::KeyStroke* next) {
    if (keys.empty()) return false;
    // Only peeks; the key stays queued until KeyRead takes it.
    if (next) *next = keys.front();
    return true;
}

platform::KeyStroke FakeDriveMachine::KeyRead() {
    if (keys.empty()) throw std::runtime_error("the program waits for a key and none will come");
    const platform::KeyStroke key = keys.front();
    keys.pop_front();
    return key;
}

void FakeDriveMachine::DosVersion(uint8_t* major, uint8_t* minor) {
    *major = 6;
    *minor = 22;
}

void* FakeDriveMachine::Allocate(size_t bytes) {
    if (allocationsLeft == 0) return nullptr;
    // With 2 left, two calls succeed and the third returns null. A negative count is never
    // decremented, so it stays unlimited.
    if (allocationsLeft > 0) --allocationsLeft;
    // malloc(0) may return null, which a caller could mistake for a scripted failure.
    return std::malloc(bytes ? bytes : 1);
}

void FakeDriveMachine::Release(void* block) { std::free(block); }

void FakeDriveMachine::Exit(int status) {
    // Throwing satisfies noreturn and hands control back to the test.
    throw std::runtime_error("program exit " + std::to_string(status));
}

}  // namespace test
