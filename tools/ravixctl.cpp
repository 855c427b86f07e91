// SPDX-License-Identifier: MIT
// ravixctl: a diagnostic command-line program over the dongle driver, for a
// real dongle (libusb) or, built as ravixctl-emu, for the emulated one.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dongle/zv_driver.h"
#include "dongle/zv_ioctl.h"
#include "dongle/zv_log.h"
#include "dongle/zv_transport.h"
#include "modes/zv_mode_table.h"
#include "modes/zv_timing_table.h"
#include "tools/dongle_modes.h"
#include "tools/edid.h"
#include "tools/pattern.h"
#include "tools/usb_diagnosis.h"

#if RAVIXCTL_EMULATED
#include "emu/Emulator.h"
#endif

namespace {

enum Exit {
    kExitOk = 0,
    kExitBadArgument = 2,
    kExitNoDongle = 3,
    kExitCannotOpen = 4,
    kExitClaimFailed = 5,
    kExitTransferFailed = 6,
    kExitBadEdid = 7,
    kExitOutputFailed = 8,
};

const char kUsageHead[] = "usage: ravixctl [-v] COMMAND [ARGS]\n";
const char kUsageEmulated[] =
    "       ravixctl --emulate [--capture FILE.pcap] [--screenshot FILE.png] [-v] COMMAND [ARGS]\n";
const char kUsageCommands[] =
    "\n"
    "commands:\n"
    "  probe           find and claim the dongle, show its USB ids, device node and state\n"
    "  modes           list every mode index with its size, depth and refresh\n"
    "  edid [--raw]    read and decode the monitor's EDID (--raw: the bytes in hex)\n"
    "  setmode INDEX   put the dongle into mode INDEX\n"
    "  pattern INDEX   set mode INDEX and show colour bars with a 1-pixel border\n"
    "  overlay INDEX   set mode INDEX and show a YUY2 test picture in the overlay\n"
    "\n"
    "options:\n";
const char kUsageEmulatedOptions[] =
    "  --emulate             use the dongle emulator instead of USB hardware\n"
    "  --capture FILE.pcap   (with --emulate) record the command's USB traffic\n"
    "  --screenshot FILE.png (with --emulate) save what the monitor shows afterwards\n";
const char kUsageTail[] =
    "  -v                    print the driver's messages on standard error\n"
    "  --version             print the version\n"
    "  --help                show this text\n"
    "\n"
    "exit status: 0 done, 2 bad argument, 3 no dongle, 4 cannot open, 5 claim failed,\n"
    "             6 transfer failed, 7 EDID invalid, 8 output file not written\n";

bool verbose = false;
std::vector<std::string> driverLog;

struct Options {
    bool emulate = false;
    bool raw = false;  // of edid
    std::string capture;
    std::string screenshot;
    std::string command;
    std::vector<std::string> args;
    unsigned modeIndex = 0;  // of setmode, pattern and overlay
};

// The emulated build of this program lives next to it in a build tree; an
// installed ravixctl has none beside it, and no --emulate.
std::string emulatedProgram() {
#if RAVIXCTL_EMULATED
    return "";
#else
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    std::string path(self);
    path = path.substr(0, path.rfind('/') + 1) + "ravixctl-emu";
    return access(path.c_str(), X_OK) == 0 ? path : "";
#endif
}

bool canEmulate() { return RAVIXCTL_EMULATED || !emulatedProgram().empty(); }

void printUsage() {
    fputs(kUsageHead, stdout);
    if (canEmulate()) fputs(kUsageEmulated, stdout);
    fputs(kUsageCommands, stdout);
    if (canEmulate()) fputs(kUsageEmulatedOptions, stdout);
    fputs(kUsageTail, stdout);
}

int fail(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
int fail(int code, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    fputs("ravixctl: ", stderr);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
    return code;
}

// The driver's last message containing a fragment, or "".
std::string lastLogLine(const char* fragment) {
    for (auto it = driverLog.rbegin(); it != driverLog.rend(); ++it)
        if (it->find(fragment) != std::string::npos) return *it;
    return "";
}

// libusb's text of the last USB error the driver reported, or a note that
// there was none.
std::string lastUsbError() {
    static const char kPrefix[] = "usb_error_grab: ";
    std::string line = lastLogLine(kPrefix);
    if (line.empty()) return "no USB error reported";
    line = line.substr(line.find(kPrefix) + sizeof kPrefix - 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

bool parseOptions(int argc, char** argv, Options* o, std::string* error) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string a = argv[i];
        if (a == "--emulate" && canEmulate()) {
            o->emulate = true;
        } else if (a == "--version") {
            o->command = "version";
            return true;
        } else if (a == "-v") {
            verbose = true;
        } else if (a == "--help" || a == "-h") {
            o->command = "help";
            return true;
        } else if (a == "--capture" || a == "--screenshot") {
            if (i + 1 >= argc) {
                *error = a + " needs a file name";
                return false;
            }
            (a == "--capture" ? o->capture : o->screenshot) = argv[++i];
        } else {
            *error = "unknown option " + a;
            return false;
        }
    }
    if (i >= argc) {
        *error = "no command given (try --help)";
        return false;
    }
    o->command = argv[i++];
    for (; i < argc; ++i) o->args.push_back(argv[i]);
    if ((!o->capture.empty() || !o->screenshot.empty()) && !o->emulate) {
        *error = "--capture and --screenshot need --emulate";
        return false;
    }
    return true;
}

// A mode index the dongle has a mode and a timing for.
bool parseModeIndex(const Options& o, unsigned* index, std::string* error) {
    if (o.args.size() != 1) {
        *error = o.command + " needs one mode INDEX";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long v = strtol(o.args[0].c_str(), &end, 10);
    if (errno || end == o.args[0].c_str() || *end || v < 0 || v > 255) {
        *error = "mode index must be a number from 0 to 255: " + o.args[0];
        return false;
    }
    if (!modes::findMode(unsigned(v)) || !modes::findTimingGroup(unsigned(v))) {
        *error = "mode index " + o.args[0] + " is not a mode the dongle can show";
        return false;
    }
    *index = unsigned(v);
    return true;
}

// The first dongle on the buses as the driver finds it: its positions in
// libusb's bus and device lists (what the X server's log names "0-0"), its
// USB ids and its device node.
struct FoundDongle {
    struct usb_device* device = nullptr;
    int bus = -1, dev = -1;
    uint16_t vendor = 0, product = 0;
    std::string node;
};

FoundDongle dongleOnBus() {
    usb_find_busses();
    usb_find_devices();
    int b = 0;
    for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next, ++b) {
        int d = 0;
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next, ++d) {
            if (dev->descriptor.idVendor != zv::kDongleVendor) continue;
            return FoundDongle{dev,
                               b,
                               d,
                               dev->descriptor.idVendor,
                               dev->descriptor.idProduct,
                               usb_diagnosis::deviceNode(bus->dirname, dev->filename)};
        }
    }
    return FoundDongle{};
}

// A failure of a step on the dongle: what failed, where, libusb's reason,
// and on a second line what usually causes it.
int usbFailure(int code, usb_diagnosis::Step step, const FoundDongle& f, int error, const std::string& reason) {
    const char* what = step == usb_diagnosis::Step::kOpen ? "open" : "claim";
    fail(code, "cannot %s the dongle at %s (%d-%d): %s", what, f.node.c_str(), f.bus, f.dev, reason.c_str());
    const std::string hint = usb_diagnosis::hint(step, error);
    if (!hint.empty()) fprintf(stderr, "ravixctl: hint: %s\n", hint.c_str());
    return code;
}

std::string strerrorText(int error) { return error ? strerror(error) : "unknown reason"; }

// Opens the dongle once before the driver does, so that a refused open is
// reported with its reason, and an interface that a program holds (through
// usbfs: the X server) is reported as busy rather than taken from it; the
// driver detaches whatever is bound to the interface.
int checkAccess(const FoundDongle& f) {
    errno = 0;
    usb_dev_handle* probe = usb_open(f.device);
    if (!probe) {
        const int error = errno;  // libusb 0.1 leaves the failed open's errno
        const char* text = usb_strerror();
        return usbFailure(kExitCannotOpen, usb_diagnosis::Step::kOpen, f, error,
                          text && *text ? text : strerrorText(error));
    }
    char driver[64] = {};
    const bool held =
        usb_get_driver_np(probe, zv::kInterface, driver, sizeof driver - 1) == 0 && strcmp(driver, "usbfs") == 0;
    usb_close(probe);
    if (held)
        return usbFailure(kExitClaimFailed, usb_diagnosis::Step::kClaim, f, EBUSY,
                          "interface 0 is held by another program (usbfs)");
    return kExitOk;
}

// Traffic recording and the monitor picture of the emulated dongle.
class Recorder {
public:
    explicit Recorder(const Options& o) : o_(o) {}
    bool start() {
#if RAVIXCTL_EMULATED
        if (!o_.capture.empty() && !emu::startPcap(o_.capture)) return false;
#endif
        return true;
    }
    bool finish() {
#if RAVIXCTL_EMULATED
        if (!o_.capture.empty()) emu::stopPcap();
        if (!o_.screenshot.empty() && !emu::firstDongle().snapshot(o_.screenshot)) return false;
#endif
        return true;
    }

private:
    const Options& o_;
};

int setMode(zv_handle* handle, unsigned index) {
    zv_command c = zvSetModeCommand(index);
    if (zv_ioctl(handle, 0, &c) != 0)
        return fail(kExitTransferFailed, "mode %u could not be set: %s", index, lastUsbError().c_str());
    const zv_device* d = handle->device;
    printf("mode %u: %dx%d, %d bits per pixel, %.2f Hz\n", index, d->frame_width, d->frame_height, d->bits_per_pixel,
           dongle_modes::find(index).refreshHz);
    return kExitOk;
}

// What the dongle's registers say: the chip, the mode size programmed, the
// pixel clock and the output.
void printState(zv_handle* handle) {
    zv_device* d = handle->device;
    uint8_t chip = 0, w0 = 0, w1 = 0, h0 = 0, h1 = 0, pll = 0, output = 0;
    const bool read = ReadRegisterByte(d, 0xFC01, &chip) == ZV_OK && ReadRegisterByte(d, 0xFC36, &w0) == ZV_OK &&
                      ReadRegisterByte(d, 0xFC37, &w1) == ZV_OK && ReadRegisterByte(d, 0xFC38, &h0) == ZV_OK &&
                      ReadRegisterByte(d, 0xFC39, &h1) == ZV_OK && ReadRegisterByte(d, 0xFCA3, &pll) == ZV_OK &&
                      ReadRegisterByte(d, 0xFCB0, &output) == ZV_OK;
    if (!read) {
        printf("state: registers unreadable (%s)\n", lastUsbError().c_str());
        return;
    }
    printf("chip id: 0x%02x\n", chip);
    const int width = w0 | w1 << 8, height = h0 | h1 << 8;
    if (width && height)
        printf("mode registers: %dx%d\n", width, height);
    else
        printf("mode registers: no mode set\n");
    // 0xFCA3 bits 1 and 2: the pixel clock PLL runs. 0xFCB0: 0x09 once a mode
    // set has finished, 0x20 once a program closed the dongle.
    printf("pixel clock: %s\n", (pll & 0x06) == 0x06 ? "running" : "stopped");
    const char* shown = output == 0x09 ? "on" : output == 0x20 ? "blanked" : "not set up";
    printf("output: %s (0x%02x)\n", shown, output);
}

int probe(zv_handle* handle, const FoundDongle& f) {
    const std::string detached = lastLogLine("already attached to device");
    printf("dongle at %d-%d (bus position - device position, as the X server's log counts)\n", handle->bus_index,
           handle->dev_index);
    printf("USB ids: %04x:%04x\n", f.vendor, f.product);
    printf("device node: %s\n", f.node.c_str());
    if (detached.empty()) {
        printf("kernel driver: none was attached\n");
    } else {
        const size_t open = detached.find('('), close = detached.find(')');
        printf("kernel driver: %s detached\n", detached.substr(open + 1, close - open - 1).c_str());
    }
    printf("claimed: yes\n");
    printState(handle);
    return kExitOk;
}

int readEdid(zv_handle* handle, bool raw) {
    uint8_t block[512] = {};
    zv_command c = zvReadEdidCommand(block);
    if (zv_ioctl(handle, 0, &c) != 0) return fail(kExitTransferFailed, "EDID read failed");
    edid::Info info;
    edid::decode(block, sizeof block, &info);
    if (raw) {
        fputs(edid::hexDump(block, sizeof block).c_str(), stdout);
    } else {
        fputs(edid::describe(info).c_str(), stdout);
        for (const std::string& line : dongle_modes::outsideRange(info.rangeLimits))
            printf("warning: the monitor cannot show %s\n", line.c_str());
    }
    if (!info.headerValid || !info.checksumValid) return fail(kExitBadEdid, "the EDID block is not valid");
    return kExitOk;
}

int showPattern(zv_handle* handle, unsigned index) {
    const int rc = setMode(handle, index);
    if (rc != kExitOk) return rc;
    const zv_device* d = handle->device;
    const std::vector<uint8_t> frame = pattern::barsFrame(d->frame_width, d->frame_height, d->pixel_format);
    zv_command c = zvTransferCommand(0, 0, d->frame_width, d->frame_height, frame.data());
    if (zv_ioctl(handle, 0, &c) != 0) return fail(kExitTransferFailed, "pattern transfer failed");
    printf("pattern: colour bars with a 1-pixel border, %dx%d\n", d->frame_width, d->frame_height);
    return kExitOk;
}

// The overlay shows where the frame holds the colour key: the frame is black
// after the mode set, and the key is black.
int showOverlay(zv_handle* handle, unsigned index) {
    const int rc = setMode(handle, index);
    if (rc != kExitOk) return rc;
    const zv_device* d = handle->device;
    const int w = (d->frame_width / 2) & ~1, h = d->frame_height / 2;
    const int x = (d->frame_width - w) / 2, y = (d->frame_height - h) / 2;
    const std::vector<uint8_t> picture = pattern::bandsYuy2(w, h);
    constexpr int kYuy2 = 4, kBlackKey = 0x000000, kOneToOne = 0x4000;
    zv_command c = zvOverlayCommand(x, y, w, h, kYuy2, w, h, picture.data(), kBlackKey, kOneToOne, kOneToOne);
    if (zv_ioctl(handle, 0, &c) != 0) return fail(kExitTransferFailed, "overlay transfer failed");
    printf("overlay: %dx%d YUY2 picture at (%d, %d)\n", w, h, x, y);
    return kExitOk;
}

int runCommand(const Options& o, zv_handle* handle, const FoundDongle& f) {
    if (o.command == "probe") return probe(handle, f);
    if (o.command == "edid") return readEdid(handle, o.raw);
    if (o.command == "setmode") return setMode(handle, o.modeIndex);
    if (o.command == "pattern") return showPattern(handle, o.modeIndex);
    return showOverlay(handle, o.modeIndex);
}

// Checks the command and its arguments before anything touches USB.
bool checkCommand(Options* o, std::string* error) {
    if (o->command == "edid" && o->args.size() == 1 && o->args[0] == "--raw") {
        o->raw = true;
        return true;
    }
    if (o->command == "probe" || o->command == "edid" || o->command == "modes") {
        if (o->args.empty()) return true;
        *error = o->command + (o->command == "edid" ? " takes only --raw" : " takes no arguments");
        return false;
    }
    if (o->command == "setmode" || o->command == "pattern" || o->command == "overlay")
        return parseModeIndex(*o, &o->modeIndex, error);
    *error = "unknown command " + o->command + " (try --help)";
    return false;
}

#if !RAVIXCTL_EMULATED
// The emulated build takes the same command line.
int runEmulated(char** argv) {
    const std::string path = emulatedProgram();
    execv(path.c_str(), argv);
    return fail(kExitBadArgument, "--emulate: cannot run %s: %s", path.c_str(), strerror(errno));
}
#endif

}  // namespace

// The driver's log: kept for the program's messages, and shown on standard
// error with -v.
extern "C" void zv_log(zv_log_level, const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    driverLog.emplace_back(text);
    if (verbose) fprintf(stderr, "driver: %s", text);
}

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, &o, &error)) return fail(kExitBadArgument, "%s", error.c_str());
    if (o.command == "help") {
        printUsage();
        return kExitOk;
    }
    if (o.command == "version") {
        printf("ravixctl %s\n", RAVIX_VERSION);
        return kExitOk;
    }
    if (!checkCommand(&o, &error)) return fail(kExitBadArgument, "%s", error.c_str());
#if !RAVIXCTL_EMULATED
    if (o.emulate) return runEmulated(argv);
#endif
    if (o.command == "modes") {
        fputs(dongle_modes::table().c_str(), stdout);
        return kExitOk;
    }

    zv_init();
    zv_handle* handle = zv_new_device();
    if (!handle) return fail(kExitCannotOpen, "out of memory");
    const FoundDongle found = dongleOnBus();
    if (!found.device) return fail(kExitNoDongle, "no dongle found (USB vendor 0x0711)");
    const int access = checkAccess(found);
    if (access != kExitOk) return access;

    // The capture holds the whole session: the claim's traffic, the
    // command's and the release's.
    Recorder recorder(o);
    if (!recorder.start()) return fail(kExitOutputFailed, "cannot write %s", o.capture.c_str());
    int rc = kExitOk;
    if (zv_find_dongle(handle)) {
        rc = runCommand(o, handle, found);
    } else {
        const int openError = errno;
        // The search keeps the device once it has opened it: then the claim (or
        // the starting registers after it) failed, and the handle is closed.
        if (!handle->usb->dev)
            rc = usbFailure(kExitCannotOpen, usb_diagnosis::Step::kOpen, found, openError, strerrorText(openError));
        else
            rc = usbFailure(kExitClaimFailed, usb_diagnosis::Step::kClaim, found, -usberr, lastUsbError());
    }
    zv_close(handle);
    if (!recorder.finish() && rc == kExitOk) rc = fail(kExitOutputFailed, "cannot write %s", o.screenshot.c_str());
    return rc;
}
