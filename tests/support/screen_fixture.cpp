#include "support/screen_fixture.h"

#include "platform/console.h"
#include "support/key_input.h"

namespace test {

void RecordingMachine::DelayMs(uint32_t milliseconds) {
    delays.push_back(milliseconds);
    atDelays.push_back(Screen::Of(TextMemory()));
    sim::Machine::DelayMs(milliseconds);
}

platform::KeyStroke RecordingMachine::KeyRead() {
    atKeyReads.push_back(Screen::Of(TextMemory()));
    return sim::Machine::KeyRead();
}

bool RecordingMachine::KeyCheck(platform::KeyStroke* next) {
    ++keyChecks;
    return sim::Machine::KeyCheck(next);
}

void ScreenFixture::Start() {
    Boot();
    platform::console::SetAttribute(0x07);
    platform::console::ClearScreen();
}

void* RecordingMachine::Allocate(size_t bytes) {
    if (failAllocations > 0) {
        --failAllocations;
        return nullptr;
    }
    return sim::Machine::Allocate(bytes);
}

RecordingMachine& ScreenFixture::Boot(const sim::MachineConfig& config) {
    script_.reset();
    machine_ = std::make_unique<RecordingMachine>(config);
    platform::Install(machine_.get());
    return *machine_;
}

void ScreenFixture::Keys(const std::string& script) {
    AttachKeyScript(*machine_, script, &script_);
}

void ScreenFixture::TypeAhead(const std::string& names) {
    PushKeys(*machine_, names);
}

void ScreenFixture::PaintPattern() {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
            const uint8_t character = static_cast<uint8_t>('a' + (column + row) % 26);
            const uint8_t attr = static_cast<uint8_t>(0x80 + (column * 7 + row * 3) % 0x80);
            platform::console::PokeCell(column, row, character, attr);
        }
    }
}

void ScreenFixture::TearDown() {
    platform::Install(nullptr);
    script_.reset();
    machine_.reset();
}

}  // namespace test
