// Code page 437, the character set of the PC's text mode, as Unicode: the
// terminal front end and the screen log show text memory with it.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The Unicode character drawn for one byte of text memory.  The control
// bytes 01h..1Fh and 7Fh are the glyphs the video card shows for them
// (smileys, arrows, the house); 00h shows as a blank, as it does on screen.
char32_t Cp437ToUnicode(uint8_t byte);

// Appends the UTF-8 form of the byte's character to `out`.
void AppendCp437AsUtf8(uint8_t byte, std::string* out);

}  // namespace host
