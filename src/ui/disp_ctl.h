// CDispCtl: windows, frames, shadows, status bar, push buttons, keys and the
// dialogs of the text-mode user interface.
#pragma once

#include <cstdint>

class CDispCtl {
public:
};
