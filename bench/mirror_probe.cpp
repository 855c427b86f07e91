// SPDX-License-Identifier: MIT
// The X clients and the RFB client of bench/mirror_compare.sh:
//
//   mirror_probe redraw SECONDS
//       an application that redraws a 1024 x 768 window at (0, 0) as fast as
//       it can (one PutImage of a new picture and an XSync per frame);
//       prints "frames=N seconds=S fps=F"
//   mirror_probe pull PORT [SECONDS]
//       an RFB client of localhost:PORT pulling incremental updates, one
//       request at a time; with SECONDS it prints after that long
//       "updates=N pixel_bytes=N seconds=S", without it runs until killed
//   mirror_probe latency-dongle CONTROL_DIR COUNT
//   mirror_probe latency-rfb PORT COUNT
//       COUNT times: an 8 x 8 fill of a new colour and XSync, then the time
//       until that pixel is in the dongle's scanned-out frame (the
//       emulator's control socket, wait-pixel) or in an RFB update; prints
//       "samples=N lost=N median_ms=M p10_ms=A p90_ms=B"
//
// The X display is $DISPLAY.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RfbClient.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int usage() {
    std::fprintf(stderr,
                 "usage: mirror_probe redraw SECONDS | pull PORT [SECONDS] |\n"
                 "       latency-dongle CONTROL_DIR COUNT | latency-rfb PORT COUNT\n");
    return 2;
}

// The place of the latency probe's fill, on the screen.
constexpr int kProbeX = 100, kProbeY = 100, kProbeSize = 8;

struct XWindow {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;

    // An override-redirect window at (x, y), mapped and exposed.
    bool open(int x, int y, int width, int height) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "mirror_probe: cannot open display %s\n", std::getenv("DISPLAY"));
            return false;
        }
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0;
        a.event_mask = ExposureMask;
        window = XCreateWindow(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        gc = XCreateGC(display, window, 0, nullptr);
        XMapRaised(display, window);
        XEvent e;
        do XNextEvent(display, &e);
        while (e.type != Expose);
        XSync(display, False);
        return true;
    }
    ~XWindow() {
        if (display) XCloseDisplay(display);
    }
};

int redraw(double seconds) {
    constexpr int kWidth = 1024, kHeight = 768, kPictures = 4;
    XWindow w;
    if (!w.open(0, 0, kWidth, kHeight)) return 1;
    Visual* visual = DefaultVisual(w.display, DefaultScreen(w.display));
    const int depth = DefaultDepth(w.display, DefaultScreen(w.display));
    // Pictures that differ everywhere, so every frame changes the whole window.
    std::vector<XImage*> pictures;
    for (int k = 0; k < kPictures; ++k) {
        XImage* image = XCreateImage(w.display, visual, unsigned(depth), ZPixmap, 0, nullptr, kWidth, kHeight, 32, 0);
        image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                XPutPixel(image, x, y,
                          (unsigned long)(((x + 64 * k) & 255) << 16 | ((y + 64 * k) & 255) << 8 | (64 * k + 31)));
        pictures.push_back(image);
    }
    const Clock::time_point start = Clock::now();
    long frames = 0;
    double elapsed = 0;
    while ((elapsed = secondsSince(start)) < seconds) {
        XPutImage(w.display, w.window, w.gc, pictures[size_t(frames % kPictures)], 0, 0, 0, 0, kWidth, kHeight);
        XSync(w.display, False);
        ++frames;
    }
    std::printf("frames=%ld seconds=%.3f fps=%.2f\n", frames, elapsed, double(frames) / elapsed);
    for (XImage* image : pictures) XDestroyImage(image);
    return 0;
}

bool connectRfb(bench::RfbClient& rfb, int port) {
    std::string error;
    if (rfb.connect("127.0.0.1", port, &error)) return true;
    std::fprintf(stderr, "mirror_probe: %s\n", error.c_str());
    return false;
}

// Reads messages until a framebuffer update arrives (or `limit` passes);
// false on a lost connection or time-out.
bool awaitUpdate(bench::RfbClient& rfb, Clock::time_point limit) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - Clock::now()).count();
        if (left <= 0) return false;
        bool timedOut;
        std::string error;
        if (rfb.readMessage(int(std::min<long long>(left, 60000)), &timedOut, &error)) return true;
        if (timedOut && Clock::now() < limit) continue;
        if (timedOut) return false;
        if (!error.empty()) {
            std::fprintf(stderr, "mirror_probe: %s\n", error.c_str());
            return false;
        }
    }
}

int pull(int port, double seconds) {
    bench::RfbClient rfb;
    if (!connectRfb(rfb, port)) return 1;
    const auto forever = Clock::now() + std::chrono::hours(24 * 365);
    if (!rfb.request(false) || !awaitUpdate(rfb, forever)) return 1;
    const Clock::time_point start = Clock::now();
    const uint64_t updates0 = rfb.updates(), bytes0 = rfb.pixelBytes();
    const auto end = seconds > 0
                         ? start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
                         : forever;
    while (Clock::now() < end) {
        if (!rfb.request(true)) return 1;
        if (!awaitUpdate(rfb, end) && Clock::now() < end) return 1;
    }
    std::printf("updates=%llu pixel_bytes=%llu seconds=%.3f\n", (unsigned long long)(rfb.updates() - updates0),
                (unsigned long long)(rfb.pixelBytes() - bytes0), secondsSince(start));
    return 0;
}

// One line to the emulator's control socket; the connection stays open for
// the answer.
int sendControl(const std::string& dir, const std::string& line) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/control.sock", dir.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        write(fd, line.data(), line.size()) != ssize_t(line.size())) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

std::string readReply(int fd) {
    std::string reply;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) reply.append(buf, size_t(n));
    close(fd);
    return reply;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double at = p * double(v.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - double(low));
}

// Measures COUNT fills; `arrived(colour, limit)` waits until the fill of
// that colour is at the sink and says whether it came.
template <class Arrived>
int latency(int count, Arrived arrived) {
    XWindow w;
    if (!w.open(kProbeX, kProbeY, kProbeSize, kProbeSize)) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the window's own picture reaches the sink
    std::mt19937 random(14);
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        // A colour none of the samples before used, never black.
        const unsigned long colour = 0x204080ul + (unsigned long)(i + 1) * 0x030507ul % 0xDFBF7Ful;
        const Clock::time_point t0 = Clock::now();
        if (!arrived.start(colour)) return 1;
        XSetForeground(w.display, w.gc, colour);
        XFillRectangle(w.display, w.window, w.gc, 0, 0, kProbeSize, kProbeSize);
        XSync(w.display, False);
        if (arrived.wait(colour, t0 + std::chrono::seconds(2)))
            ms.push_back(1e3 * secondsSince(t0));
        else
            ++lost;
        // The next fill comes at a random moment of whatever the sink does
        // periodically.
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + random() % 40000));
    }
    if (ms.empty()) {
        std::printf("samples=0 lost=%d\n", lost);
        return 1;
    }
    std::printf("samples=%zu lost=%d median_ms=%.3f p10_ms=%.3f p90_ms=%.3f\n", ms.size(), lost, percentile(ms, 0.5),
                percentile(ms, 0.1), percentile(ms, 0.9));
    return 0;
}

// The dongle: wait-pixel is asked before the fill is drawn, answered once
// the pixel is in the scanned-out frame.
struct DongleArrival {
    std::string dir;
    int fd = -1;
    bool start(unsigned long colour) {
        char line[96];
        std::snprintf(line, sizeof line, "wait-pixel %d %d %06lX 2000\n", kProbeX, kProbeY, colour);
        fd = sendControl(dir, line);
        if (fd < 0) std::fprintf(stderr, "mirror_probe: no control socket in %s\n", dir.c_str());
        return fd >= 0;
    }
    bool wait(unsigned long, Clock::time_point) { return readReply(fd).rfind("ok", 0) == 0; }
};

// An RFB client: an update request is always outstanding.
struct RfbArrival {
    bench::RfbClient* rfb;
    bool start(unsigned long) { return true; }
    bool wait(unsigned long colour, Clock::time_point limit) {
        while (!(rfb->watchedSeen() && rfb->watchedPixel() == colour)) {
            if (!awaitUpdate(*rfb, limit)) return false;
            if (!rfb->request(true)) return false;
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string verb = argv[1];
    if (verb == "redraw") return redraw(std::atof(argv[2]));
    if (verb == "pull") return pull(std::atoi(argv[2]), argc > 3 ? std::atof(argv[3]) : 0);
    if (argc < 4) return usage();
    const int count = std::atoi(argv[3]);
    if (verb == "latency-dongle") return latency(count, DongleArrival{argv[2]});
    if (verb == "latency-rfb") {
        bench::RfbClient rfb;
        if (!connectRfb(rfb, std::atoi(argv[2]))) return 1;
        rfb.watch(kProbeX, kProbeY);
        const auto limit = Clock::now() + std::chrono::seconds(10);
        if (!rfb.request(false) || !awaitUpdate(rfb, limit) || !rfb.request(true)) return 1;
        return latency(count, RfbArrival{&rfb});
    }
    return usage();
}
