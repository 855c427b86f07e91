// SPDX-License-Identifier: MIT
// ravix-demo: the module loaded into the host by its loader, the emulated
// dongle plugged in, the scripted desktop run; writes the host screen and
// the dongle's monitor as PNG files and says in one line whether the
// dongle shows the screen.
#include <cstdio>
#include <string>

#include "emu/Emulator.h"
#include "tests/e2e/MirrorPicture.h"
#include "tests/e2e/Scenario.h"
#include "x15host/host.h"
#include "x15host/log.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: ravix-demo MODULE.so OUTDIR\n", stderr);
        return 2;
    }
    const std::string module = argv[1], out = argv[2];
    std::remove((out + "/x15host.log").c_str());
    x15host::setLogFile(out + "/x15host.log");

    emu::reset();
    const emu::Device device = emu::plug();
    x15host::configure(e2e::desktopConfig());
    if (!x15host::start()) {
        fputs("ravix-demo: the host screen cannot be built\n", stderr);
        return 1;
    }
    const x15host::LoadResult loaded = x15host::loadModule(module);
    if (!loaded.ok) {
        fprintf(stderr, "ravix-demo: %s: %s\n", module.c_str(), loaded.error.c_str());
        x15host::close();
        return 1;
    }
    x15host::initExtensions();

    e2e::Comparison result;
    {
        e2e::Desk desk;
        for (const e2e::Step& step : e2e::desktopSteps()) step.run(desk);
        int x = 0, y = 0;
        GetSpritePosition(&x, &y);
        result = e2e::compareWithScreen(device.frame(), x15host::currentCursor(), x, y);
        const bool written =
            x15host::savePng(out + "/screen.png") && emu::savePng(device.monitor(), out + "/dongle.png");
        if (!written) fprintf(stderr, "ravix-demo: cannot write the pictures into %s\n", out.c_str());
    }
    x15host::close();

    if (result.differing == 0) {
        printf(
            "demo: the dongle shows the host screen pixel for pixel (cursor drawn in): %s/dongle.png = %s/screen.png\n",
            out.c_str(), out.c_str());
        return 0;
    }
    printf("demo: the dongle's picture differs from the host screen in %ld pixels; first: %s\n", result.differing,
           result.first.c_str());
    return 1;
}
