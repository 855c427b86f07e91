// SPDX-License-Identifier: MIT
// Log lines that a client, the pointer or a video can make the module write
// without bound (one per request, per update, per picture). Each such line
// has its own limit: the first kRepeatedLinesPerSecond of a second are
// written as they are, the others of that second are counted, and once the
// second is over one line says how many were left out:
//
//   KVQ: 7012 more lines like "ProcRavixCloneExtDispatch" left out within a second
//
// A line is written with RAVIX_LOG_REPEATING(format, ...), which keeps the
// limit of that place in the code.
#pragma once
#include <stdint.h>

namespace ravix {

constexpr unsigned kRepeatedLinesPerSecond = 10;
constexpr uint32_t kRepeatWindowMs = 1000;
constexpr unsigned kLeftOutSampleSize = 100;

class RepeatingLine {
public:
    constexpr RepeatingLine() = default;
    RepeatingLine(const RepeatingLine&) = delete;
    RepeatingLine& operator=(const RepeatingLine&) = delete;

    // Writes the line at X_ERROR, as the module writes every line, unless
    // this second's share is used up.
    // On the sender thread the line is kept for the X thread (log/LineHandOff.h),
    // which writes it through writeKept.
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void writeKept(const char* text);

    // Writes the count of left-out lines and starts afresh; the next line
    // opens a new second.
    void close();
    bool leftOutSecondOver(uint32_t now) const { return leftOut_ && now - windowStart_ >= kRepeatWindowMs; }
    RepeatingLine* next() const { return next_; }

private:
    template <typename Text>
    void take(Text text);

    uint32_t windowStart_ = 0;  // server time of the first line of this second
    unsigned written_ = 0;      // lines written in this second; 0: no second open
    unsigned long leftOut_ = 0;
    char sample_[kLeftOutSampleSize] = {};  // the first line left out, without its newline
    bool listed_ = false;
    RepeatingLine* next_ = nullptr;
};

// The count lines of every limit whose second ended with lines left out;
// called from the block handler, so a flood that stops is still counted.
void writeLeftOutCounts();

// Writes the counts still open and lets every limit start afresh: a new
// start of the mirror begins with whole seconds.
void restartRepeatingLines();

}  // namespace ravix

#define RAVIX_LOG_REPEATING(...)                           \
    do {                                                   \
        static ::ravix::RepeatingLine ravixRepeatingLine_; \
        ravixRepeatingLine_.write(__VA_ARGS__);            \
    } while (0)
