// SPDX-License-Identifier: MIT
#include "x15host/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "xsrv.h"

namespace x15host {
namespace {
// Keeps the messages passed to xf86Msg in memory, in order, where callers can read, count or clear
// them, and appends each to a file as well while a path is set. The list and the path are
// function-local statics, built at first use, so a message logged during static initialisation
// finds them ready.
std::vector<LogLine>& lines() {
    static std::vector<LogLine> l;
    return l;
}
std::string& filePath() {
    static std::string p;
    return p;
}
const char* typeTag(int type) {
    switch (type) {
        case X_PROBED: return "(--)";
        case X_CONFIG: return "(**)";
        case X_DEFAULT: return "(==)";
        case X_CMDLINE: return "(++)";
        case X_NOTICE: return "(!!)";
        case X_ERROR: return "(EE)";
        case X_WARNING: return "(WW)";
        case X_INFO: return "(II)";
        default: return "";
    }
}
}  // namespace

const std::vector<LogLine>& logLines() { return lines(); }
void clearLog() { lines().clear(); }
// Counts messages, not occurrences: one holding the fragment twice adds 1, and an empty fragment
// matches every message.
int logCount(const std::string& fragment) {
    int n = 0;
    for (const LogLine& l : lines())
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}
void setLogFile(const std::string& path) { filePath() = path; }
const std::string& logFile() { return filePath(); }

}  // namespace x15host

extern "C" void xf86Msg(MessageType type, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list copy;
    // Measuring uses up its argument list, so it runs on a copy and leaves ap for the write.
    va_copy(copy, ap);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) vsnprintf(&text[0], text.size() + 1, format, ap);
    va_end(ap);
    x15host::lines().push_back({static_cast<int>(type), text});
    const std::string& path = x15host::filePath();
    if (!path.empty()) {
        if (FILE* f = fopen(path.c_str(), "a")) {
            fprintf(f, "%s %s", x15host::typeTag(type), text.c_str());
            fclose(f);
        }
    }
}
