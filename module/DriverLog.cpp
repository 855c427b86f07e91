// SPDX-License-Identifier: MIT
// The driver's log in the X server: each line goes to xf86Msg as the driver
// wrote it; a line of the sender thread is handed to the X thread, which
// writes it (log/LineHandOff.h).
#include <cstdarg>
#include <cstdio>
#include <string>

#include "dongle/zv_log.h"
#include "log/LineHandOff.h"
#include "xsrv.h"

namespace {

MessageType messageType(zv_log_level level) {
    switch (level) {
        case ZV_LOG_ERROR: return X_ERROR;
    }
    return X_ERROR;
}

}  // namespace

extern "C" void zv_log(zv_log_level level, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list sizing;
    va_copy(sizing, ap);
    const int n = vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) vsnprintf(&text[0], text.size() + 1, format, ap);
    va_end(ap);
    if (ravix::keepsLines())
        ravix::keepLine(nullptr, nullptr, text.c_str());
    else
        xf86Msg(messageType(level), "%s", text.c_str());
}
