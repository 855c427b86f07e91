// SPDX-License-Identifier: MIT
// The host's built-in font, the default font of every GC the host makes:
// fixed 6 x 13 cells for the printable ASCII characters 32 to 126, ascent
// 11, descent 2, one glyph bitmap of the whole cell per character (rows
// padded to 32 bits, most significant bit first). Characters outside the
// range show as the default character, a space.
#pragma once
#include "xsrv.h"

namespace x15host {

FontPtr builtinFont();

// The glyph of a character of a font (row and column of its two-byte code;
// row 0 for one-byte codes); the font's default character's glyph for a
// character it lacks, null when it lacks that too.
CharInfoPtr fontGlyph(FontPtr font, unsigned row, unsigned col);

}  // namespace x15host
