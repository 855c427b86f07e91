// SPDX-License-Identifier: MIT
// Configuration from the environment, for a process that loads the stand-in
// by LD_PRELOAD (or links it) without calling the C++ API:
//   RAVIX_EMU_DEVICES  devices on the bus (default: one dongle)
//   RAVIX_EMU_FAULTS   faults, see Config.cpp
//   RAVIX_EMU_WIRE     wire model settings
//   RAVIX_EMU_LOG      byte budget of the in-memory transfer log (0: off)
//   RAVIX_EMU_PCAP     capture file, opened at the first usb_init
//   RAVIX_EMU_PNG      monitor picture written at exit (and the default of
//                      the "snapshot" control command)
//   RAVIX_EMU_CONTROL  directory of the control socket "control.sock"
// Files, the socket and the exit picture start at the first usb_init, so
// helper programs that inherit the environment (but never call libusb) leave
// them alone.
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "State.h"

namespace emu::detail {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void complain(const std::string& message) { std::fprintf(stderr, "usbemu: %s\n", message.c_str()); }

pid_t startingProcess = 0;

void writeExitPicture() {
    if (getpid() != startingProcess) return;  // a forked child leaving does not write it
    std::string path = env("RAVIX_EMU_PNG");
    Device d = firstDongle();
    if (path.empty() || !d.valid()) return;
    if (!d.snapshot(path)) complain("no monitor picture to write to " + path);
}

// Reads one command line per connection and answers one line.
void serveControl(int listener) {
    for (;;) {
        int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        std::string line;
        char buf[512];
        ssize_t n;
        while (line.size() < 4096 && (n = read(c, buf, sizeof buf)) > 0) {
            line.append(buf, size_t(n));
            if (line.find('\n') != std::string::npos) break;
        }
        line = line.substr(0, line.find('\n'));
        std::string reply = control(line) + "\n";
        ssize_t ignored = write(c, reply.data(), reply.size());
        (void)ignored;
        close(c);
    }
}

void startControl(const std::string& dir) {
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/control.sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        complain("control socket path too long: " + path);
        return;
    }
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    unlink(path.c_str());
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        complain("cannot listen on " + path);
        if (fd >= 0) close(fd);
        return;
    }
    // The server thread takes no signals: they stay with the host's own threads.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    std::thread(serveControl, fd).detach();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void applyEnvironmentSettings(State& s) {
    std::string error;
    std::string devices = env("RAVIX_EMU_DEVICES");
    if (!applyDevices(s, devices.empty() ? "1" : devices, &error)) complain("RAVIX_EMU_DEVICES: " + error);
    if (!applyFaults(s, env("RAVIX_EMU_FAULTS"), &error)) complain("RAVIX_EMU_FAULTS: " + error);
    if (!applyWire(s, env("RAVIX_EMU_WIRE"), &error)) complain("RAVIX_EMU_WIRE: " + error);
    std::string budget = env("RAVIX_EMU_LOG");
    if (!budget.empty()) s.logBudget = std::strtoull(budget.c_str(), nullptr, 10);
}

void startEnvironmentEffects(State& s) {
    s.environmentStarted = true;
    std::string pcap = env("RAVIX_EMU_PCAP");
    if (!pcap.empty() && !s.pcap.open(pcap)) complain("cannot write " + pcap);
    if (!env("RAVIX_EMU_PNG").empty()) {
        startingProcess = getpid();
        std::atexit(writeExitPicture);
    }
    std::string control = env("RAVIX_EMU_CONTROL");
    if (!control.empty()) startControl(control);
}

}  // namespace emu::detail

namespace emu {

bool configure(const std::string& devices, const std::string& faults, const std::string& wire, std::string* error) {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> g(s.lock);
    detail::resetState(s);
    return detail::applyDevices(s, devices.empty() ? "1" : devices, error) && detail::applyFaults(s, faults, error) &&
           detail::applyWire(s, wire, error);
}

}  // namespace emu
