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
#include "modes/zv_mode_table.h"
#include "modes/zv_timing_table.h"
#include "tools/edid.h"
#include "tools/pattern.h"
#include "xsrv.h"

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

const char kUsage[] =
    "usage: ravixctl [--emulate] [--capture FILE.pcap] [--screenshot FILE.png] [-v]\n"
    "                COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  probe           find and claim the dongle, show where it is\n"
    "  edid            read and decode the monitor's EDID\n"
    "  setmode INDEX   put the dongle into mode INDEX\n"
    "  pattern INDEX   set mode INDEX and show colour bars with a 1-pixel border\n"
    "  overlay INDEX   set mode INDEX and show a YUY2 test picture in the overlay\n"
    "\n"
    "options:\n"
    "  --emulate             use the dongle emulator instead of USB hardware\n"
    "  --capture FILE.pcap   (with --emulate) record the command's USB traffic\n"
    "  --screenshot FILE.png (with --emulate) save what the monitor shows afterwards\n"
    "  -v                    print the driver's messages on standard error\n"
    "  --help                show this text\n"
    "\n"
    "exit status: 0 done, 2 bad argument, 3 no dongle, 4 cannot open, 5 claim failed,\n"
    "             6 transfer failed, 7 EDID invalid, 8 output file not written\n";

bool verbose = false;
std::vector<std::string> driverLog;

struct Options {
  bool emulate = false;
  std::string capture;
  std::string screenshot;
  std::string command;
  std::vector<std::string> args;
  unsigned modeIndex = 0;  // of setmode, pattern and overlay
};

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
    if (a == "--emulate") {
      o->emulate = true;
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

struct BusPosition {
  int bus = -1, dev = -1;
};

// Where the first dongle is on the buses, or bus -1 when there is none.
BusPosition dongleOnBus() {
  usb_find_busses();
  usb_find_devices();
  BusPosition found;
  int b = 0;
  for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next, ++b) {
    int d = 0;
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next, ++d)
      if (dev->descriptor.idVendor == zv::kDongleVendor) return BusPosition{b, d};
  }
  return found;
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
    return fail(kExitTransferFailed, "mode %u could not be set: %s", index,
                lastUsbError().c_str());
  const zv_device* d = handle->device;
  printf("mode %u: %dx%d, %d bits per pixel\n", index, d->frame_width, d->frame_height,
         d->bits_per_pixel);
  return kExitOk;
}

int probe(zv_handle* handle) {
  const std::string detached = lastLogLine("already attached to device");
  printf("dongle at %d-%d (bus position - device position)\n", handle->bus_index,
         handle->dev_index);
  if (detached.empty()) {
    printf("kernel driver: none was attached\n");
  } else {
    const size_t open = detached.find('('), close = detached.find(')');
    printf("kernel driver: %s detached\n", detached.substr(open + 1, close - open - 1).c_str());
  }
  printf("claimed: yes\n");
  return kExitOk;
}

int readEdid(zv_handle* handle) {
  uint8_t block[512] = {};
  zv_command c = zvReadEdidCommand(block);
  if (zv_ioctl(handle, 0, &c) != 0) return fail(kExitTransferFailed, "EDID read failed");
  edid::Info info;
  edid::decode(block, sizeof block, &info);
  fputs(edid::describe(info).c_str(), stdout);
  if (!info.headerValid || !info.checksumValid)
    return fail(kExitBadEdid, "the EDID block is not valid");
  return kExitOk;
}

int showPattern(zv_handle* handle, unsigned index) {
  const int rc = setMode(handle, index);
  if (rc != kExitOk) return rc;
  const zv_device* d = handle->device;
  const std::vector<uint8_t> frame =
      pattern::barsFrame(d->frame_width, d->frame_height, d->pixel_format);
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
  zv_command c =
      zvOverlayCommand(x, y, w, h, kYuy2, w, h, picture.data(), kBlackKey, kOneToOne, kOneToOne);
  if (zv_ioctl(handle, 0, &c) != 0) return fail(kExitTransferFailed, "overlay transfer failed");
  printf("overlay: %dx%d YUY2 picture at (%d, %d)\n", w, h, x, y);
  return kExitOk;
}

int runCommand(const Options& o, zv_handle* handle) {
  if (o.command == "probe") return probe(handle);
  if (o.command == "edid") return readEdid(handle);
  if (o.command == "setmode") return setMode(handle, o.modeIndex);
  if (o.command == "pattern") return showPattern(handle, o.modeIndex);
  return showOverlay(handle, o.modeIndex);
}

// Checks the command and its arguments before anything touches USB.
bool checkCommand(Options* o, std::string* error) {
  if (o->command == "probe" || o->command == "edid") {
    if (o->args.empty()) return true;
    *error = o->command + " takes no arguments";
    return false;
  }
  if (o->command == "setmode" || o->command == "pattern" || o->command == "overlay")
    return parseModeIndex(*o, &o->modeIndex, error);
  *error = "unknown command " + o->command + " (try --help)";
  return false;
}

#if !RAVIXCTL_EMULATED
// The emulated build lives next to this program; it takes the same command
// line.
int runEmulated(char** argv) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return fail(kExitBadArgument, "--emulate: cannot find this program's folder");
  self[n] = '\0';
  std::string path(self);
  path = path.substr(0, path.rfind('/') + 1) + "ravixctl-emu";
  execv(path.c_str(), argv);
  return fail(kExitBadArgument, "--emulate needs %s (built with the emulator): %s",
              path.c_str(), strerror(errno));
}
#endif

}  // namespace

// The driver logs through the X server's log; here it is kept for the
// program's messages and shown with -v.
extern "C" void xf86Msg(MessageType, const char* format, ...) {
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
    fputs(kUsage, stdout);
    return kExitOk;
  }
  if (!checkCommand(&o, &error)) return fail(kExitBadArgument, "%s", error.c_str());
#if !RAVIXCTL_EMULATED
  if (o.emulate) return runEmulated(argv);
#endif

  zv_init();
  zv_handle* handle = zv_new_device();
  if (!handle) return fail(kExitCannotOpen, "out of memory");
  const BusPosition position = dongleOnBus();
  if (position.bus < 0) return fail(kExitNoDongle, "no dongle found (USB vendor 0x0711)");

  // The capture holds the whole session: the claim's traffic, the
  // command's and the release's.
  Recorder recorder(o);
  if (!recorder.start()) return fail(kExitOutputFailed, "cannot write %s", o.capture.c_str());
  int rc = kExitOk;
  if (!zv_find_dongle(handle))
    rc = fail(kExitCannotOpen, "cannot open the dongle at %d-%d", position.bus, position.dev);
  else if (!handle->claimed)
    rc = fail(kExitClaimFailed, "cannot claim the dongle at %d-%d: %s", position.bus, position.dev,
              lastUsbError().c_str());
  else
    rc = runCommand(o, handle);
  zv_close(handle);
  if (!recorder.finish() && rc == kExitOk)
    rc = fail(kExitOutputFailed, "cannot write %s", o.screenshot.c_str());
  return rc;
}
