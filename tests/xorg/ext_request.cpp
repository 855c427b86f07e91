// SPDX-License-Identifier: MIT
// ravix-xreq: sends one empty request to an X extension's major opcode and
// waits for the server to have handled it.
//
//   ravix-xreq EXTENSION [MINOR]
//
// Exit status 0 when the server answered the request with no error, 1 when
// an X error came back, 2 when there is no display or no such extension.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

#include <cstdio>
#include <cstdlib>

namespace {

int errorsSeen = 0;

int recordError(Display*, XErrorEvent* e) {
    std::printf("X error %d for request %d.%d\n", e->error_code, e->request_code, e->minor_code);
    ++errorsSeen;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: ravix-xreq EXTENSION [MINOR]\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "ravix-xreq: cannot open the display\n");
        return 2;
    }
    int major = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(dpy, argv[1], &major, &firstEvent, &firstError)) {
        std::fprintf(stderr, "ravix-xreq: no extension %s\n", argv[1]);
        return 2;
    }
    XSetErrorHandler(recordError);

    // The request header alone: major opcode, minor opcode, length 1.
    LockDisplay(dpy);
    xReq* req = static_cast<xReq*>(_XGetRequest(dpy, CARD8(major), sizeof(xReq)));
    req->data = CARD8(argc == 3 ? std::atoi(argv[2]) : 0);
    UnlockDisplay(dpy);
    SyncHandle();
    XSync(dpy, False);  // a round trip: the request has been handled after it

    XCloseDisplay(dpy);
    std::printf("request %d.%s handled, %d error(s)\n", major, argc == 3 ? argv[2] : "0", errorsSeen);
    return errorsSeen ? 1 : 0;
}
