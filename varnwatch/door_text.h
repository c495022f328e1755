#pragma once
// What a door sends as text (a refusal, a goodbye, the node list's caller and activity),
// made fit for the sysop's terminal. The text comes from whatever answers on the socket,
// so none of it may reach the terminal as a control: no escape sequence, no C1 control,
// no OSC, no bell, no screen clear.
#include <cstddef>
#include <string>
#include <string_view>

namespace varnwatch {

// A door's text (code page 437) as UTF-8: printable ASCII as it is, the bytes above 127
// as their code page 437 glyphs, and the control bytes made visible as ^@ .. ^_ and ^?
// (ESC as ^[).
std::string VisibleText(std::string_view cp437);

// The same, cut or padded with blanks to `width` columns (a control byte takes two).
std::string VisibleColumn(std::string_view cp437, size_t width);

}  // namespace varnwatch
