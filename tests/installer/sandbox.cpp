// SPDX-License-Identifier: MIT
#include "sandbox.h"

#include "tests/support/dualwiz_internal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

Sandbox::Sandbox() {
    char dir[] = "/tmp/dualwiz-test-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    base_ = dir;
    root_ = base_ + "/root";
    for (const char* d :
         {"/lib/modules", "/usr/lib/xorg/modules/drivers", "/usr/local/bin", "/usr/bin", "/bin", "/etc/X11",
          "/etc/pam.d", "/etc/security/console.apps", "/etc/init.d", "/usr/share/applications", "/home", "/tmp"})
        fs::create_directories(root_ + d);
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
}

void Sandbox::Write(const std::string& systemPath, const std::string& content) const {
    fs::create_directories(fs::path(Real(systemPath)).parent_path());
    std::ofstream(Real(systemPath), std::ios::binary | std::ios::trunc) << content;
}

std::optional<std::string> Sandbox::Read(const std::string& systemPath) const {
    std::ifstream in(Real(systemPath), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Sandbox::Exists(const std::string& systemPath) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(Real(systemPath), ignored));
}

void Sandbox::Package() const {
    static const char* const kFiles[] = {"modgraft",
                                         "libgnome-desktop-2.so.2",
                                         "dualwiz",
                                         "nuvon-display-properties",
                                         "pam_pixport",
                                         "security_pixport",
                                         "PIXPORT.desktop",
                                         "lumo.desktop",
                                         "edid",
                                         "seatMux",
                                         "KernelDrv/Makefile",
                                         "d502/PIXPORT.desktop",
                                         "u0904/libgio-2.0.so.0.2000.1"};
    for (const char* f : kFiles) Write(std::string("/tmp/nuvon/") + f, f);
    for (const char* d : {"u0804", "u0810", "u0904", "u0910", "fc9", "fc10", "d502"}) {
        for (const char* f : {"ravixvga.ko", "ravix_drv.so", "libravixclone.so", "dopixport", "extended", "mirror"}) {
            const std::string name = std::string(d) + "/" + f;
            Write("/tmp/nuvon/" + name, name);
        }
    }
}

std::vector<std::string> Sandbox::Record(const std::string& thread) const {
    std::vector<std::string> events;
    std::istringstream lines(Read("/dualwiz.record").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        if (!thread.empty() && line.compare(0, colon, thread) != 0) continue;
        std::string event = line.substr(colon + 2);
        if (event.rfind("sh ", 0) == 0) event.erase(0, 3);
        events.push_back(event);
    }
    return events;
}

void Sandbox::ClearRecord() const { fs::remove(Real("/dualwiz.record")); }

std::string ShotsDir(const std::string& name) {
    const char* out = std::getenv("DUALWIZ_TEST_OUTPUT");
    if (!out) return "";
    const std::string dir = std::string(out) + "/" + name;
    fs::create_directories(dir);
    return dir;
}

Outcome RunDualwiz(const Sandbox& box, const std::vector<std::string>& args, const char* answer,
                   const std::string& shots, const std::function<void()>& whileRunning) {
    const std::string out = box.root() + "/../stdout";
    const pid_t child = fork();
    if (child == 0) {
        setenv("DUALWIZ_SANDBOX", box.root().c_str(), 1);
        if (answer) setenv("DUALWIZ_AUTO", answer, 1);
        if (!shots.empty()) setenv("DUALWIZ_SHOTS", shots.c_str(), 1);
        if (!freopen(out.c_str(), "w", stdout) || !freopen((out + ".err").c_str(), "w", stderr)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(DUALWIZ_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DUALWIZ_BINARY, argv.data());
        _exit(127);
    }
    if (whileRunning) whileRunning();
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    outcome.out = text.str();
    return outcome;
}

void InProcess::SetUp() {
    cwd_ = fs::current_path();
    ASSERT_TRUE(dualwiz::UseSeams(box.root().c_str(), nullptr, "no"));
    gDist = 0;
    gFunc = 1;
    gPhase = 0;
}

void InProcess::TearDown() {
    fs::current_path(cwd_);
    dualwiz::UseSeams(nullptr, nullptr, nullptr);
    gDist = 0;
    gFunc = 1;
    gPhase = 0;
}
