// A backend that hands every service to another one.  A backend that only
// changes some services (the check program's port watchers, a test
// harness's clock) derives from it and overrides those.
#pragma once

#include "platform/platform.h"

namespace platform {

// Passes each call on to the backend given at construction, so a derived class needs to override
// only what it changes. That backend is held by reference and not owned, so it has to outlive this
// object. Overrides see only the calls made on this object: when the inner backend uses one of its
// own services, a derived class does not notice.
class ForwardingBackend : public Backend {
public:
    // The console functions keep cursor and attribute in the installed machine's own state. Taking
    // over the inner state here lets output continue at the same place and in the same colours;
    // later changes to one are not carried to the other.
    explicit ForwardingBackend(Backend& inner) : inner_(inner) {
        console = inner.console;
    }

    uint8_t InByte(uint16_t port) override { return inner_.InByte(port); }
    void OutByte(uint16_t port, uint8_t value) override { inner_.OutByte(port, value); }
    uint16_t InWord(uint16_t port) override { return inner_.InWord(port); }
    void OutWord(uint16_t port, uint16_t value) override { inner_.OutWord(port, value); }
    void InDwords(uint16_t port, uint32_t* dest, uint32_t count) override {
        inner_.InDwords(port, dest, count);
    }
    void OutDwords(uint16_t port, const uint32_t* src, uint32_t count) override {
        inner_.OutDwords(port, src, count);
    }

    bool KeyCheck(KeyStroke* next) override { return inner_.KeyCheck(next); }
    KeyStroke KeyRead() override { return inner_.KeyRead(); }

    uint32_t TickCount() override { return inner_.TickCount(); }
    BcdDate RtcDate() override { return inner_.RtcDate(); }
    BcdTime RtcTime() override { return inner_.RtcTime(); }
    void DelayMs(uint32_t milliseconds) override { inner_.DelayMs(milliseconds); }

    uint8_t GetVideoMode() override { return inner_.GetVideoMode(); }
    void SetVideoMode(uint8_t mode) override { inner_.SetVideoMode(mode); }
    void SetCursorShape(uint8_t startLine, uint8_t endLine) override {
        inner_.SetCursorShape(startLine, endLine);
    }
    void SetCursorPosition(int column, int row) override { inner_.SetCursorPosition(column, row); }
    uint8_t* TextMemory() override { return inner_.TextMemory(); }

    void DosVersion(uint8_t* major, uint8_t* minor) override { inner_.DosVersion(major, minor); }
    uint8_t WindowsCheck() override { return inner_.WindowsCheck(); }
    void StandardOutput(const char* text, size_t length) override {
        inner_.StandardOutput(text, length);
    }
    void* Allocate(size_t bytes) override { return inner_.Allocate(bytes); }
    void Release(void* block) override { inner_.Release(block); }
    [[noreturn]] void Exit(int status) override {
        inner_.Exit(status);
        // A [[noreturn]] function must not return, so this loop holds the program should the inner
        // Exit come back.
        for (;;) {
        }
    }

private:
    Backend& inner_;
};

}  // namespace platform
