/*
 * Passes each port access on to m_ and files what crosses the two ATA command blocks under the
 * command last started on that channel. A write to the command register opens a new answer;
 * register reads and data transfers in either direction then go to it until the channel's next
 * command. Accesses to other ports are forwarded without a trace.
 */
#include "recording_backend.h"

#include <cstring>

namespace fuzz {

namespace {

constexpr uint16_t kCommandBlock[2] = {0x1F0, 0x170};
constexpr int kOffsetData = 0;
constexpr int kOffsetFeatures = 1;
constexpr int kOffsetDevice = 6;
constexpr int kOffsetCommand = 7;

}  // namespace

std::vector<const Answer*> RecordingBackend::Find(uint8_t opcode, int features) const {
    std::vector<const Answer*> found;
    for (const Answer& a : answers) {
        if (a.opcode == opcode && (features < 0 || a.features == features)) found.push_back(&a);
    }
    return found;
}

int RecordingBackend::ChannelOf(uint16_t port, int* offset) {
    // The offset is written only on a match, so callers test the channel first. Port 0x1F7 gives
    // channel 0 and offset 7; 0x3F6 lies in neither block and gives -1.
    for (int channel = 0; channel < 2; ++channel) {
        if (port >= kCommandBlock[channel] && port <= kCommandBlock[channel] + 7) {
            *offset = port - kCommandBlock[channel];
            return channel;
        }
    }
    return -1;
}

Answer* RecordingBackend::Current(int channel) {
    // An index is kept because push_back may move the answers; the pointer made from it is good
    // only until the next command is added.
    return current_[channel] < 0 ? nullptr : &answers[static_cast<size_t>(current_[channel])];
}

uint8_t RecordingBackend::InByte(uint16_t port) {
    const uint8_t value = m_.InByte(port);
    int offset = 0;
    const int channel = ChannelOf(port, &offset);
    if (channel >= 0 && offset > kOffsetData) {
        // Each read overwrites the last, so a register ends up with the value the program read
        // most recently.
        if (Answer* a = Current(channel)) a->registers[static_cast<size_t>(offset)] = value;
    }
    return value;
}

void RecordingBackend::OutByte(uint16_t port, uint8_t value) {
    int offset = 0;
    const int channel = ChannelOf(port, &offset);
    if (channel >= 0) {
        // Features and device are held per channel until a command is written, and stay for later
        // commands that do not set them again.
        if (offset == kOffsetFeatures) features_[channel] = value;
        if (offset == kOffsetDevice) device_[channel] = value;
        if (offset == kOffsetCommand) {
            // The answer is added before the write is forwarded, so the command is on record even
            // if forwarding throws.
            Answer a;
            a.channel = channel;
            a.opcode = value;
            a.features = features_[channel];
            a.device = device_[channel];
            answers.push_back(a);
            current_[channel] = static_cast<int>(answers.size()) - 1;
        }
    }
    m_.OutByte(port, value);
}

uint16_t RecordingBackend::InWord(uint16_t port) {
    const uint16_t value = m_.InWord(port);
    int offset = 0;
    const int channel = ChannelOf(port, &offset);
    if (channel >= 0 && offset == kOffsetData) {
        if (Answer* a = Current(channel)) {
            // Low byte first: the word 0x1234 is stored as 34 12.
            a->dataIn.push_back(static_cast<uint8_t>(value));
            a->dataIn.push_back(static_cast<uint8_t>(value >> 8));
        }
    }
    return value;
}

void RecordingBackend::OutWord(uint16_t port, uint16_t value) {
    int offset = 0;
    const int channel = ChannelOf(port, &offset);
    if (channel >= 0 && offset == kOffsetData) {
        if (Answer* a = Current(channel)) {
            a->dataOut.push_back(static_cast<uint8_t>(value));
            a->dataOut.push_back(static_cast<uint8_t>(value >> 8));
        }
    }
    m_.OutWord(port, value);
}

void RecordingBackend::InDwords(uint16_t port, uint32_t* dest, uint32_t count) {
    m_.InDwords(port, dest, count);
    int offset = 0;
    const int channel = ChannelOf(port, &offset);
    if (channel < 0 || offset != kOffsetData) return;
    if (Answer* a = Current(channel)) {
        // The copy has to follow the forwarded read, which fills dest. A count of 128 adds 512
        // bytes, in memory order.
        const auto* bytes = reinterpret_cast<const uint8_t*>(dest);
        a->dataIn.insert(a->dataIn.end(), bytes, bytes + count * 4);
    }
}

void RecordingBackend::OutDwords(uint16_t port, const uint32_t* src, uint32_t count) {
    int offset = 0;
    const int channel = ChannelOf(port, &offset);
    if (channel >= 0 && offset == kOffsetData) {
        if (Answer* a = Current(channel)) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(src);
            a->dataOut.insert(a->dataOut.end(), bytes, bytes + count * 4);
        }
    }
    m_.OutDwords(port, src, count);
}

}  // namespace fuzz
