// SPDX-License-Identifier: MIT
/* The loader's view of a module: its data and version records, the
 * extension module record and the loader calls a setup function makes. */
#pragma once
#include "Xdefs.h"

#define MODINFOSTRING1 0xef23fdc5
#define MODINFOSTRING2 0x10dc023a
#define XF86_VERSION_CURRENT 40399902 /* 4.3.99.902 */
#define ABI_CLASS_EXTENSION "X.Org Server Extension"
#define ABI_EXTENSION_VERSION 0x00010001 /* 1.1 */
#define MODULEVENDORSTRING "X.Org Foundation"

/* Loader error codes a setup function may report. */
#define LDR_NOERROR 0
#define LDR_ONCEONLY 8

typedef struct {
    const char* modname;
    const char* vendor;
    CARD32 _modinfo1_;
    CARD32 _modinfo2_;
    CARD32 xf86version;
    CARD8 majorversion;
    CARD8 minorversion;
    CARD16 patchlevel;
    const char* abiclass;
    CARD32 abiversion;
    const char* moduleclass;
    CARD32 checksum[4];
} XF86ModuleVersionInfo;

typedef pointer (*ModuleSetupProc)(pointer module, pointer opts, int* errmaj, int* errmin);
typedef void (*ModuleTearDownProc)(pointer module);

typedef struct {
    XF86ModuleVersionInfo* vers;
    ModuleSetupProc setup;
    ModuleTearDownProc teardown;
} XF86ModuleData;

typedef void (*InitExtension)(void);

typedef struct {
    InitExtension initFunc;
    const char* name;
    Bool* disablePtr;
    InitExtension setupFunc;
    const char** initDependencies;
} ExtensionModule;

X15_BEGIN_DECLS
void LoadExtension(ExtensionModule* ext, Bool builtin);
void LoaderRefSymLists(const char** list0, ...);
X15_END_DECLS
