// SPDX-License-Identifier: MIT
// The module's entry points: loader setup, extension initialisation, and the
// extension's request dispatchers and close-down.
#pragma once
#include "xsrv.h"

extern "C" {
extern XF86ModuleData ravixcloneModuleData;
extern const char* shadowSymbols[];

pointer ravixcloneSetup(pointer module, pointer opts, int* errmaj, int* errmin);
void xf86RavixCloneExtensionInit(void);
int ProcRavixCloneExtDispatch(ClientPtr client);
int SProcRavixCloneExtDispatch(ClientPtr client);
void RavixCloneExtCloseDown(ExtensionEntry* extEntry);
}
