// SPDX-License-Identifier: MIT
// x15host-run: starts the host, loads an X module, initialises the
// extensions, runs main-loop steps and tells where the server log went.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_options.h"
#include "x15host/host.h"
#include "x15host/log.h"

namespace {

// Runs one session of the host from the command line: options fill a Config, the screens start,
// the module is loaded, extensions are initialised and the requested steps run. The exit status is
// 2 for bad usage, 1 when the screens or the module fail, and 0 otherwise.
const char kUsage[] =
    "usage: x15host-run [--depth 8|16|24] [--mode WxH] [--virtual WxH] [--screens N]\n"
    "                   [--steps N] [--step-ms MS] [--log FILE] [--png FILE] MODULE.so\n";

}  // namespace

int main(int argc, char** argv) {
    x15host::Config config;
    int steps = 1, stepMs = 10;
    std::string logPath = "x15host.log", pngPath, modulePath;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (const int screen = x15host::screenOption(a, v, &config); screen >= 0)
            ok = screen > 0;
        else if (!strcmp(a, "--steps") && v)
            ok = x15host::parseCount(v, &steps);
        else if (!strcmp(a, "--step-ms") && v)
            ok = x15host::parseCount(v, &stepMs);
        else if (!strcmp(a, "--log") && v)
            logPath = v;
        else if (!strcmp(a, "--png") && v)
            pngPath = v;
        else if (a[0] != '-' && modulePath.empty()) {
            modulePath = a;
            continue;
        } else {
            return x15host::usage(kUsage);
        }
        if (!ok) return x15host::usage(kUsage);
        ++i;
    }
    if (modulePath.empty()) return x15host::usage(kUsage);

    std::remove(logPath.c_str());
    x15host::setLogFile(logPath);
    x15host::configure(config);
    if (!x15host::start()) {
        fprintf(stderr, "x15host-run: the screens cannot be built; log: %s\n", logPath.c_str());
        return 1;
    }
    const x15host::LoadResult loaded = x15host::loadModule(modulePath);
    if (!loaded.ok) {
        fprintf(stderr, "x15host-run: %s: %s\nlog: %s\n", modulePath.c_str(), loaded.error.c_str(), logPath.c_str());
        x15host::close();
        return 1;
    }
    x15host::initExtensions();
    for (int i = 0; i < steps; ++i) x15host::runStep(static_cast<CARD32>(stepMs));
    if (!pngPath.empty() && !x15host::savePng(pngPath))
        fprintf(stderr, "x15host-run: cannot write %s\n", pngPath.c_str());
    x15host::close();
    printf("x15host-run: %d steps, %zu log lines\nlog: %s\n", steps, x15host::logLines().size(), logPath.c_str());
    return 0;
}
