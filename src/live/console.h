// The Linux console the technician looks at, mirrored to the first serial
// port for a PC without a screen (and for the tests).  Keys come from
// either.
#pragma once

#include <string>

namespace live {

class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Opens the screen again: the kernel hangs a terminal up when the
    // session that had it as its controlling terminal (the program's) ends.
    void ReopenScreen();
    void Clear();
    // Writes `text` to the screen and the serial port.
    void Write(const std::string& text);
    // Writes `text` to the serial port only.
    void WriteSerial(const std::string& text);
    // Forgets the keys typed so far (during the boot), so that only a key
    // typed after the next prompt answers it.
    void DiscardKeys();
    // Waits for a key on the keyboard or the serial port, at most
    // `timeoutMs` (-1: for ever); the key's byte, or 0 after the time.
    char WaitKey(int timeoutMs);

private:
    int screen_ = -1;
    int serial_ = -1;
};

}  // namespace live
