// SPDX-License-Identifier: MIT
#include "log/LineHandOff.h"

#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "xsrv.h"

namespace ravix {
namespace {

struct KeptLine {
    KeptLineWriter write;
    void* writer;
    char text[kKeptLineSize];
};

pthread_mutex_t keptLock = PTHREAD_MUTEX_INITIALIZER;
KeptLine kept[kKeptLines];
unsigned keptFirst = 0;
unsigned keptCount = 0;
unsigned long keptLeftOut = 0;
// Lines waiting: the X thread looks without the lock, and takes it only
// when there is something to write.
std::atomic<unsigned> waiting{0};

bool keeping = false;
pthread_t keeper;

}  // namespace

void keepLinesOfThisThread() {
    keeper = pthread_self();
    keeping = true;
}

void stopKeepingLines() {
    keeping = false;
    writeKeptLines();
}

bool keepsLines() { return keeping && pthread_equal(pthread_self(), keeper); }

void keepLine(KeptLineWriter write, void* writer, const char* text) {
    pthread_mutex_lock(&keptLock);
    if (keptCount < kKeptLines) {
        KeptLine& line = kept[(keptFirst + keptCount) % kKeptLines];
        line.write = write;
        line.writer = writer;
        std::snprintf(line.text, sizeof line.text, "%s", text);
        ++keptCount;
    } else {
        ++keptLeftOut;
    }
    waiting.store(keptCount, std::memory_order_release);
    pthread_mutex_unlock(&keptLock);
}

void writeKeptLines() {
    if (!waiting.load(std::memory_order_acquire)) return;
    pthread_mutex_lock(&keptLock);
    for (; keptCount; --keptCount, keptFirst = (keptFirst + 1) % kKeptLines) {
        const KeptLine& line = kept[keptFirst];
        if (line.write)
            line.write(line.writer, line.text);
        else
            xf86Msg(X_ERROR, "%s", line.text);
    }
    if (keptLeftOut) xf86Msg(X_ERROR, "KVQ: %lu lines of the sender thread left out\n", keptLeftOut);
    keptLeftOut = 0;
    waiting.store(0, std::memory_order_release);
    pthread_mutex_unlock(&keptLock);
}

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

void logLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatLine(format, args);
    va_end(args);
    if (keepsLines())
        keepLine(nullptr, nullptr, text.c_str());
    else
        xf86Msg(X_ERROR, "%s", text.c_str());
}

}  // namespace ravix
