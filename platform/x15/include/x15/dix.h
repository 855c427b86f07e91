// SPDX-License-Identifier: MIT
/* Device-independent server services a module calls: clients, extensions,
 * atoms, resources, the sprite, block and wakeup handlers, timers and the
 * allocator. */
#pragma once
#include "Xdefs.h"

typedef struct _Client {
    pointer requestBuffer;
    pointer osPrivate;
    Bool swapped;
    XID errorValue;
    int sequence;
    int closeDownMode;
    int clientGone;
    int noClientException; /* Success unless the connection is going away */
    int index;
    CARD8 majorOp;
    CARD8 minorOp;
    unsigned int req_len;
} ClientRec;

typedef struct _ExtensionEntry {
    int index;
    void (*CloseDown)(struct _ExtensionEntry*);
    char* name;
    int base; /* major opcode */
    int eventBase;
    int eventLast;
    int errorBase;
    int errorLast;
    int num_aliases;
    char** aliases;
    pointer extPrivate;
    unsigned short (*MinorOpcode)(ClientPtr);
    PrivateRec* devPrivates;
} ExtensionEntry;

typedef void (*BlockHandlerProcPtr)(pointer blockData, pointer pTimeout, pointer pReadmask);
typedef void (*WakeupHandlerProcPtr)(pointer blockData, int result, pointer pReadmask);

typedef struct _OsTimerRec* OsTimerPtr;
typedef CARD32 (*OsTimerCallback)(OsTimerPtr timer, CARD32 time, pointer arg);
#define TimerAbsolute (1 << 0)
#define TimerForceOld (1 << 1)

X15_BEGIN_DECLS
ExtensionEntry* AddExtension(const char* name, int NumEvents, int NumErrors, int (*MainProc)(ClientPtr),
                             int (*SwappedMainProc)(ClientPtr), void (*CloseDownProc)(ExtensionEntry*),
                             unsigned short (*MinorOpcodeProc)(ClientPtr));
unsigned short StandardMinorOpcode(ClientPtr client);

Bool RegisterBlockAndWakeupHandlers(BlockHandlerProcPtr blockHandler, WakeupHandlerProcPtr wakeupHandler,
                                    pointer blockData);
void RemoveBlockAndWakeupHandlers(BlockHandlerProcPtr blockHandler, WakeupHandlerProcPtr wakeupHandler,
                                  pointer blockData);

/* Arms (or re-arms) a timer that calls func after millis milliseconds; a
 * callback result other than 0 re-arms it for that many milliseconds. */
OsTimerPtr TimerSet(OsTimerPtr timer, int flags, CARD32 millis, OsTimerCallback func, pointer arg);
void TimerCancel(OsTimerPtr timer);
void TimerFree(OsTimerPtr timer);
CARD32 GetTimeInMillis(void);

Atom MakeAtom(const char* string, unsigned len, Bool makeit);
pointer LookupIDByType(XID id, RESTYPE rtype);

WindowPtr GetCurrentRootWindow(void);
void GetSpritePosition(int* px, int* py);

void* Xalloc(unsigned long amount);
void* Xcalloc(unsigned long amount);
void* Xrealloc(void* ptr, unsigned long amount);
void Xfree(void* ptr);
X15_END_DECLS
