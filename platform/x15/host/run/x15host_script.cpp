// SPDX-License-Identifier: MIT
// x15host-script: starts the host (optionally with an X module loaded and
// its extensions initialised), runs a scenario script on it, and closes it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_options.h"
#include "x15host/host.h"
#include "x15host/log.h"
#include "x15host/script.h"

namespace {

const char kUsage[] =
    "usage: x15host-script [--depth 8|16|24] [--mode WxH] [--virtual WxH] [--screens N] [--render] [--xv]\n"
    "                      [--module MODULE.so] [--log FILE] [--out DIR] SCRIPT\n"
    "  --xv gives the screen one overlay adaptor (YUY2, YV12, I420) that takes a colour key.\n";

}  // namespace

int main(int argc, char** argv) {
    x15host::Config config;
    std::string logPath = "x15host.log", modulePath, outDir = ".", scriptPath;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true, takesValue = true;
        if (const int screen = x15host::screenOption(a, v, &config); screen >= 0)
            ok = screen > 0;
        else if (!strcmp(a, "--module") && v)
            modulePath = v;
        else if (!strcmp(a, "--log") && v)
            logPath = v;
        else if (!strcmp(a, "--out") && v)
            outDir = v;
        else if (!strcmp(a, "--render"))
            config.render = true, takesValue = false;
        else if (!strcmp(a, "--xv")) {
            config.xv = true;
            x15host::XvAdaptorConfig overlay;
            overlay.images = {FOURCC_YUY2, FOURCC_YV12, FOURCC_I420};
            config.xvAdaptors = {overlay};
            takesValue = false;
        } else if (a[0] != '-' && scriptPath.empty()) {
            scriptPath = a;
            takesValue = false;
        } else {
            return x15host::usage(kUsage);
        }
        if (!ok) return x15host::usage(kUsage);
        if (takesValue) ++i;
    }
    if (scriptPath.empty()) return x15host::usage(kUsage);

    std::remove(logPath.c_str());
    x15host::setLogFile(logPath);
    x15host::configure(config);
    if (!x15host::start()) {
        fprintf(stderr, "x15host-script: the screens cannot be built; log: %s\n", logPath.c_str());
        return 1;
    }
    if (!modulePath.empty()) {
        const x15host::LoadResult loaded = x15host::loadModule(modulePath);
        if (!loaded.ok) {
            fprintf(stderr, "x15host-script: %s: %s\nlog: %s\n", modulePath.c_str(), loaded.error.c_str(),
                    logPath.c_str());
            x15host::close();
            return 1;
        }
        x15host::initExtensions();
    }
    x15host::ScriptOptions options;
    options.outputDir = outDir;
    const x15host::ScriptResult r = x15host::runScriptFile(scriptPath, options);
    x15host::close();
    if (!r.ok) {
        if (r.line)
            fprintf(stderr, "%s:%d: %s\n", scriptPath.c_str(), r.line, r.error.c_str());
        else
            fprintf(stderr, "x15host-script: %s\n", r.error.c_str());
        return 1;
    }
    printf("x15host-script: %d commands, %zu log lines\nlog: %s\n", r.commands, x15host::logLines().size(),
           logPath.c_str());
    return 0;
}
