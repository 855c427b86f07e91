// SPDX-License-Identifier: MIT
// What the loader sees of the module: its data and version records and the
// setup function, which registers the extension module record once.
#include "module/RavixCloneModule.h"

#include "module/ModuleOptions.h"

extern "C" {

static XF86ModuleVersionInfo ravixcloneVersRec = {
    "ravixclone",
    MODULEVENDORSTRING,
    MODINFOSTRING1,
    MODINFOSTRING2,
    XF86_VERSION_CURRENT,
    1,   // major version
    2,   // minor version
    64,  // patch level
    ABI_CLASS_EXTENSION,
    ABI_EXTENSION_VERSION,  // the server's extension ABI: 1.1 on X server 1.5
    nullptr,                // no module class
    {0, 0, 0, 0},
};

XF86ModuleData ravixcloneModuleData = {&ravixcloneVersRec, ravixcloneSetup, nullptr};

// Referenced for the loader; nothing in the module calls it.
const char* shadowSymbols[] = {"ShadowFBInit", nullptr};

// No disable flag, setup function or initialisation dependencies: the
// fields left zero.
static ExtensionModule ravixCloneExt;

// Set by the first setup call, for the life of the server process.
static int setupDone = 0;

// Every load succeeds; a second one registers nothing and says so in the
// major error code. The first takes the module's options.
pointer ravixcloneSetup(pointer, pointer opts, int* errmaj, int*) {
    if (!setupDone) {
        setupDone = 1;
        ravix::readModuleOptions(opts);
        ravixCloneExt.initFunc = xf86RavixCloneExtensionInit;
        ravixCloneExt.name = "RavixClone";
        LoadExtension(&ravixCloneExt, FALSE);
    } else if (errmaj) {
        *errmaj = LDR_ONCEONLY;
    }
    LoaderRefSymLists(shadowSymbols, nullptr);
    return reinterpret_cast<pointer>(1);
}

}  // extern "C"
