// SPDX-License-Identifier: MIT
// The host's X server log: every xf86Msg line is kept in memory for tests
// and, when a log file is set, appended to it.
#pragma once
#include <string>
#include <vector>

namespace x15host {

struct LogLine {
    int type;          // the MessageType the module passed
    std::string text;  // the formatted message, trailing newline kept
};

const std::vector<LogLine>& logLines();
void clearLog();
// Number of kept lines whose text contains the fragment.
int logCount(const std::string& fragment);
// Appends every later line to this file ("" stops writing a file).
void setLogFile(const std::string& path);
const std::string& logFile();

}  // namespace x15host
