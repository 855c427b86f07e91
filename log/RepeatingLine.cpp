// SPDX-License-Identifier: MIT
#include "log/RepeatingLine.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "xsrv.h"

namespace ravix {
namespace {

// Every limit used so far, newest first.
RepeatingLine* firstLine = nullptr;
// Limits holding a count not yet written: the block handler has nothing to
// do while this is 0.
unsigned openCounts = 0;

// The text of one line; long ones (none of the module's are) are formatted
// on the heap rather than cut.
std::string formatLine(const char* format, va_list args) {
    char text[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (size_t(n) < sizeof text) return std::string(text, size_t(n));
    std::string longer(size_t(n), '\0');
    std::vsnprintf(&longer[0], longer.size() + 1, format, args);
    return longer;
}

}  // namespace

void RepeatingLine::write(const char* format, ...) {
    if (!listed_) {
        listed_ = true;
        next_ = firstLine;
        firstLine = this;
    }
    const uint32_t now = GetTimeInMillis();
    if (written_ && now - windowStart_ >= kRepeatWindowMs) close();
    if (!written_) windowStart_ = now;

    va_list args;
    va_start(args, format);
    if (written_ < kRepeatedLinesPerSecond) {
        ++written_;
        xf86Msg(X_ERROR, "%s", formatLine(format, args).c_str());
    } else if (leftOut_++ == 0) {
        ++openCounts;
        std::string text = formatLine(format, args);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        std::snprintf(sample_, sizeof sample_, "%s", text.c_str());
    }
    va_end(args);
}

void RepeatingLine::close() {
    if (leftOut_) {
        xf86Msg(X_ERROR, "KVQ: %lu more lines like \"%s\" left out within a second\n", leftOut_, sample_);
        --openCounts;
    }
    leftOut_ = 0;
    written_ = 0;
}

void writeLeftOutCounts() {
    if (!openCounts) return;
    const uint32_t now = GetTimeInMillis();
    for (RepeatingLine* line = firstLine; line; line = line->next())
        if (line->leftOutSecondOver(now)) line->close();
}

void restartRepeatingLines() {
    for (RepeatingLine* line = firstLine; line; line = line->next()) line->close();
}

}  // namespace ravix
