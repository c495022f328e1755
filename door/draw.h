#pragma once
// Drawing helpers on top of PrintAt (boxes, lines, partial clearing) and the local-only
// helpers (screen save, large text, local backspace, attributes, second-counted waits).
#include <array>
#include <cstdint>
#include <string>

#include "door/door.h"

namespace door {

// A saved screen: 2000 cells of character (low byte) and attribute (high byte).
using SavedScreen = std::array<uint16_t, 2000>;

// A box without an inside (right < left + 2, or bottom <= top) draws nothing. Shadows
// stay inside the caller's rows 1..23.
void BOXIT(Door& door, int top, int left, int bottom, int right, int style, int frame_fg,
           int frame_bg, int fill_fg, int fill_bg, int fill_char, int shadow, std::string& title,
           int title_fg, int title_bg);
// Without a title.
void BOXIT(Door& door, int top, int left, int bottom, int right, int style, int frame_fg,
           int frame_bg, int fill_fg, int fill_bg, int fill_char, int shadow);

// row, column and length are clamped in the caller's variables.
void LINES(Door& door, int& row, int& col, int& length, std::string direction, int end_style,
           int line_kind, int unused1, int unused2, int fg, int bg);
void LINES(Door& door, int&& row, int&& col, int&& length, std::string direction, int end_style,
           int line_kind, int unused1, int unused2, int fg, int bg);

void CLREOL(Door& door, int row, int col, int bg);
void CLRMOL(Door& door, int row, int col, int count, int bg);

void SCRSAVE(Door& door, SavedScreen& buffer, int page, int fast);
void CopyScreen(Door& door, SavedScreen& buffer, int page, int fast);

// Large letters from our own 8x8 glyphs (codes 0..127; others leave their 8 columns
// untouched), local screen only.
void BigText(Door& door, const std::string& text, const std::string& fill, int row, int col,
             int attribute);

void LocalBackspace(Door& door, int& row, int& col);

void PackAttribute(int fg, int bg, int& attribute);
void UnpackAttribute(int& fg, int& bg, int attribute);

// Waits `count` seconds of 18 timer ticks each, blocking.
void WaitSeconds(Door& door, int count);
// The same, ended early by a key at the local keyboard (the key is left unread).
void WaitSecondsOrKey(Door& door, int count);

}  // namespace door
