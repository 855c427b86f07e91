// SPDX-License-Identifier: MIT
// The one log line of an allocation the update path could not get. The
// caller then keeps its record consistent and empty.
#pragma once

__attribute__((visibility("hidden"))) void logOutOfMemory(const char* function, unsigned long long bytes);
