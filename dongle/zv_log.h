// SPDX-License-Identifier: MIT
// The driver's log. The driver says what went wrong through zv_log and needs
// nothing else of the program around it: the X module writes the lines to
// the X server's log, ravixctl keeps them for -v.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    ZV_LOG_ERROR /* a failure on the USB or of the dongle (the X server's X_ERROR) */
} zv_log_level;

/* One line, printf style, ending in "\n" as the caller writes it. */
void zv_log(zv_log_level level, const char* format, ...) __attribute__((format(printf, 2, 3)));

#ifdef __cplusplus
}
#endif
