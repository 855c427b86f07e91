// SPDX-License-Identifier: MIT
// Sends one command to the control socket of a process running the dongle
// emulator and prints the reply:
//   ravix-emu-ctl [-d DIR] [-w SECONDS] COMMAND [ARGS...]
// DIR defaults to $RAVIX_EMU_CONTROL; -w waits that long for the socket to
// appear. Exit status 0 when the reply begins with "ok".
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: ravix-emu-ctl [-d DIR] [-w SECONDS] COMMAND [ARGS...]\n");
    return 2;
}

int connectTo(const std::string& path, double waitSeconds) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    for (double waited = 0;; waited += 0.1) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
        if (fd >= 0) close(fd);
        if (waited >= waitSeconds) return -1;
        usleep(100000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* envDir = std::getenv("RAVIX_EMU_CONTROL");
    std::string dir = envDir ? envDir : "";
    double wait = 0;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i += 2) {
        if (i + 1 >= argc) return usage();
        if (!std::strcmp(argv[i], "-d"))
            dir = argv[i + 1];
        else if (!std::strcmp(argv[i], "-w"))
            wait = std::atof(argv[i + 1]);
        else
            return usage();
    }
    if (i >= argc || dir.empty()) return usage();
    std::string command;
    for (; i < argc; ++i) command += (command.empty() ? "" : " ") + std::string(argv[i]);
    command += "\n";

    int fd = connectTo(dir + "/control.sock", wait);
    if (fd < 0) {
        std::fprintf(stderr, "ravix-emu-ctl: no control socket in %s\n", dir.c_str());
        return 1;
    }
    if (write(fd, command.data(), command.size()) != ssize_t(command.size())) return 1;
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buf[512];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) reply.append(buf, size_t(n));
    close(fd);
    std::fputs(reply.c_str(), stdout);
    return reply.rfind("ok", 0) == 0 ? 0 : 1;
}
