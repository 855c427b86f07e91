// SPDX-License-Identifier: MIT
#include "log/RepeatingLine.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "log/LineHandOff.h"
#include "xsrv.h"

namespace ravix {
namespace {

// Every limit used so far, newest first.
RepeatingLine* firstLine = nullptr;
// Limits holding a count not yet written: the block handler has nothing to
// do while this is 0.
unsigned openCounts = 0;

}  // namespace

void RepeatingLine::write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (keepsLines()) {
        // The limit is the X thread's: it is applied when the line is written.
        keepLine([](void* line, const char* text) { static_cast<RepeatingLine*>(line)->writeKept(text); }, this,
                 formatLine(format, args).c_str());
    } else {
        take([&] { return formatLine(format, args); });
    }
    va_end(args);
}

void RepeatingLine::writeKept(const char* text) {
    take([text] { return std::string(text); });
}

// Only a line that is written or is the first left out is formatted.
template <typename Text>
void RepeatingLine::take(Text text) {
    if (!listed_) {
        listed_ = true;
        next_ = firstLine;
        firstLine = this;
    }
    const uint32_t now = GetTimeInMillis();
    if (written_ && now - windowStart_ >= kRepeatWindowMs) close();
    if (!written_) windowStart_ = now;

    if (written_ < kRepeatedLinesPerSecond) {
        ++written_;
        xf86Msg(X_ERROR, "%s", text().c_str());
    } else if (leftOut_++ == 0) {
        ++openCounts;
        std::string sample = text();
        while (!sample.empty() && sample.back() == '\n') sample.pop_back();
        std::snprintf(sample_, sizeof sample_, "%s", sample.c_str());
    }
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
