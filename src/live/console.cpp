/*
 * Drives two terminals as one: text goes to both, and a key from either one answers a wait. A
 * descriptor that could not be opened stays negative, and the methods pass over it, so the console
 * works with one terminal or none. Line settings are changed just for the length of a wait.
 */
#include "live/console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace live {
namespace {

constexpr const char* kScreen = "/dev/tty1";
constexpr const char* kSerial = "/dev/ttyS0";

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (fd >= 0 && done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;  // a serial port without a line: drop, never wait
        done += static_cast<size_t>(n);
    }
}

// Keys one at a time, without echo, while the wait lasts.
class RawMode {
public:
    // Saves the settings before changing them; the destructor puts them back only if that save
    // worked.
    explicit RawMode(int fd) : fd_(fd) {
        ok_ = fd_ >= 0 && tcgetattr(fd_, &saved_) == 0;
        if (!ok_) return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // A read returns as soon as one byte is there; the time limit is left to poll.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &raw);
    }
    ~RawMode() {
        if (ok_) tcsetattr(fd_, TCSANOW, &saved_);
    }

private:
    int fd_;
    bool ok_ = false;
    termios saved_{};
};

}  // namespace

Console::Console() {
    screen_ = open(kScreen, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Non-blocking: a PC whose serial port has nothing attached must not stop
    // the run.
    serial_ = open(kSerial, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

Console::~Console() {
    if (screen_ >= 0) close(screen_);
    if (serial_ >= 0) close(serial_);
}

void Console::ReopenScreen() {
    if (screen_ >= 0) close(screen_);
    screen_ = open(kScreen, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void Console::DiscardKeys() {
    if (screen_ >= 0) tcflush(screen_, TCIFLUSH);
    if (serial_ >= 0) tcflush(serial_, TCIFLUSH);
}

// Homes the cursor and erases from there to the end of the screen. The serial port is not sent
// this, so a log taken from it keeps its earlier text.
void Console::Clear() { WriteAll(screen_, "\033[H\033[J"); }

void Console::Write(const std::string& text) {
    WriteAll(screen_, text);
    WriteSerial(text);
}

void Console::WriteSerial(const std::string& text) { WriteAll(serial_, text); }

// The time starts again after a round that brought no key. A failed poll ends the wait with 0, as
// a timeout does.
char Console::WaitKey(int timeoutMs) {
    RawMode screenRaw(screen_);
    RawMode serialRaw(serial_);
    pollfd fds[2] = {{screen_, POLLIN, 0}, {serial_, POLLIN, 0}};
    while (poll(fds, 2, timeoutMs) > 0) {
        for (pollfd& fd : fds) {
            char key = 0;
            // 0 is the answer for "no key", so a NUL byte is passed on as a blank.
            if ((fd.revents & POLLIN) && read(fd.fd, &key, 1) == 1) return key == 0 ? ' ' : key;
            // A terminal that has hung up would make poll return at once, over and over.
            if (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) fd.fd = -1;  // poll skips it from now on
        }
    }
    return 0;
}

}  // namespace live
