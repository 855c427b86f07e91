// SPDX-License-Identifier: MIT
// Log lines of the thread that sends to the dongle. The X server's log
// belongs to its main thread, so the sender thread writes none itself: its
// lines are kept, in the order they were written, and the X thread writes
// them the next time it looks (writeKeptLines). A line of a repeating-line
// limit keeps its limit, which the X thread applies when it writes it
// (log/RepeatingLine.h).
//
// The module's driver writes every line through logLine, which is xf86Msg
// at X_ERROR on the X thread and a kept line on the sender thread.
#pragma once
#include <stdarg.h>
#include <stdint.h>

#include <string>

namespace ravix {

constexpr unsigned kKeptLines = 64;      // a burst of the sender's lines; more are counted
constexpr unsigned kKeptLineSize = 256;  // the module's lines are far shorter

// Called on the sender thread as it starts: its lines are kept from now
// on. The X thread must not write a line until this returned (it waits for
// the sender thread to start), so the thread's identity is read safely.
void keepLinesOfThisThread();
// Called by the X thread after the sender thread ended: lines are written
// at once again. Kept lines not yet written are written now.
void stopKeepingLines();
// True on the thread whose lines are kept.
bool keepsLines();

// Writes a kept line on the X thread: a repeating line's limit, say.
typedef void (*KeptLineWriter)(void* writer, const char* text);

// Keeps one formatted line (with its newline), to be written by writer, or
// by xf86Msg when writer is null.
void keepLine(KeptLineWriter write, void* writer, const char* text);
// On the X thread: writes the kept lines in order.
void writeKeptLines();

// The text of one line; long ones are formatted on the heap rather than cut.
std::string formatLine(const char* format, va_list args);

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ravix
