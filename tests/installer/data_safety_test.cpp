// SPDX-License-Identifier: MIT
// The X configuration, its saved copy, the layouts and the display manager's init script
// survive a failure at any point: the process killed mid-way, or the disk full. Every step
// that writes is run under a file-size limit (RLIMIT_FSIZE): the kernel stops the process, or
// fails the write, the moment any one file would grow past the limit. The limits are chosen
// at every recorded step of the run and inside the writes of the large files, so each step in
// turn is cut short.
#include "sandbox.h"
#include "tests/support/dualwiz_internal.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace {

using Content = std::optional<std::string>;  // nullopt: the file is absent
constexpr std::nullopt_t kAbsent = std::nullopt;

// A configuration of several kilobytes, so that its copies are cut short inside their data.
std::string Large(const std::string& tag) {
    std::string text = "# " + tag +
                       "\nSection \"ServerLayout\"\n\tIdentifier \"Layout0\"\n\tScreen 0 \"Screen0\" 0 0\n"
                       "EndSection\nSection \"Module\"\n\tLoad \"glx\"\nEndSection\n";
    for (int i = 0; text.size() < 6000; ++i) text += "# " + tag + " padding line " + std::to_string(i) + "\n";
    return text;
}

const std::string kInForce = Large("configuration in force");
const std::string kSaved = Large("configuration before the installation");
const std::string kExtendedLayout = Large("extended layout");
const std::string kMirrorLayout = Large("mirror layout");
const std::string kGdmScript = "#!/bin/sh\nset -e\n" + Large("display manager") + "exec gdm\n";

struct FileRule {
    const char* path;
    std::vector<Content> allowed;  // after a failure at any point
    Content done;                  // after a run without failure
};

struct Scenario {
    const char* name;
    int dist;
    int func;
    std::function<void(const Sandbox&)> prepare;
    std::function<void()> step;
    std::vector<FileRule> rules;
};

void Install() { DoInstall(nullptr); }
void Uninstall() { DoUninstall(nullptr); }
void ExtendedButton() { Extended(nullptr, nullptr); }
void MirrorButton() { Mirror(nullptr, nullptr); }

void PackageWithLayouts(const Sandbox& box, const std::string& folder) {
    box.Package();
    box.Write("/tmp/nuvon/" + folder + "/extended", kExtendedLayout);
    box.Write("/tmp/nuvon/" + folder + "/mirror", kMirrorLayout);
}

std::vector<Scenario> Scenarios() {
    const std::string generatedExtended = dualwiz::ExtendedConfiguration(kSaved);
    const std::string generatedMirror = dualwiz::MirrorConfiguration(kSaved);
    const std::string seatScript = dualwiz::SeatInitScript(kGdmScript);
    return {
        {"extended_switch_u0904",
         3,
         1,
         [](const Sandbox& box) {
             box.Write("/etc/X11/xorg.conf", kInForce);
             box.Write("/etc/X11/extended", kExtendedLayout);
         },
         ExtendedButton,
         {{"/etc/X11/xorg.conf", {kInForce, kExtendedLayout}, kExtendedLayout},
          {"/etc/X11/extended", {kExtendedLayout}, kExtendedLayout}}},
        {"mirror_switch_fc10",
         5,
         1,
         [](const Sandbox& box) {
             box.Write("/etc/X11/xorg.conf", kInForce);
             box.Write("/etc/X11/mirror", kMirrorLayout);
         },
         MirrorButton,
         {{"/etc/X11/xorg.conf", {kInForce, kMirrorLayout}, kMirrorLayout}}},
        {"extended_generated_fc9",
         4,
         1,
         [](const Sandbox& box) {
             box.Write("/etc/X11/xorg.conf", kInForce);
             box.Write("/etc/X11/xorg.conf.orig", kSaved);
         },
         ExtendedButton,
         {{"/etc/X11/xorg.conf", {kInForce, generatedExtended}, generatedExtended},
          {"/etc/X11/extended", {kAbsent, generatedExtended}, generatedExtended},
          {"/etc/X11/xorg.conf.orig", {kSaved}, kSaved}}},
        {"mirror_generated_fc9",
         4,
         1,
         [](const Sandbox& box) {
             box.Write("/etc/X11/xorg.conf", kInForce);
             box.Write("/etc/X11/xorg.conf.orig", kSaved);
         },
         MirrorButton,
         {{"/etc/X11/xorg.conf", {kInForce, generatedMirror}, generatedMirror},
          {"/etc/X11/mirror", {kAbsent, generatedMirror}, generatedMirror},
          {"/etc/X11/xorg.conf.orig", {kSaved}, kSaved}}},
        {"installation_u0904",
         3,
         1,
         [](const Sandbox& box) {
             PackageWithLayouts(box, "u0904");
             box.Write("/etc/X11/xorg.conf", kInForce);
         },
         Install,
         {{"/etc/X11/xorg.conf", {kInForce}, kInForce},
          {"/etc/X11/xorg.conf.orig", {kAbsent, kInForce}, kInForce},
          {"/etc/X11/extended", {kAbsent, kExtendedLayout}, kExtendedLayout},
          {"/etc/X11/mirror", {kAbsent, kMirrorLayout}, kMirrorLayout}}},
        {"reinstallation_fc10",
         5,
         1,
         [](const Sandbox& box) {
             PackageWithLayouts(box, "fc10");
             box.Write("/etc/X11/xorg.conf", kInForce);
             box.Write("/etc/X11/xorg.conf.orig", kSaved);
         },
         Install,
         {{"/etc/X11/xorg.conf", {kInForce}, kInForce},
          {"/etc/X11/xorg.conf.orig", {kSaved}, kSaved},
          {"/etc/X11/extended", {kAbsent, kExtendedLayout}, kExtendedLayout}}},
        {"uninstallation_u0810",
         2,
         1,
         [](const Sandbox& box) {
             box.Write("/etc/X11/xorg.conf", kMirrorLayout);
             box.Write("/etc/X11/xorg.conf.orig", kSaved);
         },
         Uninstall,
         {{"/etc/X11/xorg.conf", {kMirrorLayout, kSaved}, kSaved},
          {"/etc/X11/xorg.conf.orig", {kSaved, kAbsent}, kAbsent}}},
        {"uninstallation_fc9",
         4,
         1,
         [](const Sandbox& box) {
             box.Write("/etc/X11/xorg.conf", kExtendedLayout);
             box.Write("/etc/X11/xorg.conf.orig", kSaved);
         },
         Uninstall,
         {{"/etc/X11/xorg.conf", {kExtendedLayout, kSaved}, kSaved},
          {"/etc/X11/xorg.conf.orig", {kSaved, kAbsent}, kAbsent}}},
        {"seats_first_run",
         3,
         2,
         [](const Sandbox& box) {
             box.Package();
             box.Write("/etc/init.d/gdm", kGdmScript);
         },
         Install,
         {{"/etc/init.d/gdm", {kGdmScript, seatScript}, seatScript},
          {"/etc/init.d/gdm.orig", {kAbsent, kGdmScript}, kGdmScript}}},
        {"seats_second_run",
         3,
         2,
         [seatScript](const Sandbox& box) {
             box.Package();
             box.Write("/etc/init.d/gdm.orig", kGdmScript);
             box.Write("/etc/init.d/gdm", seatScript);
         },
         Install,
         {{"/etc/init.d/gdm", {seatScript}, seatScript}, {"/etc/init.d/gdm.orig", {kGdmScript}, kGdmScript}}},
    };
}

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

std::string Shown(const Content& c) {
    if (!c) return "(absent)";
    return c->size() > 60 ? c->substr(0, 60) + "... (" + std::to_string(c->size()) + " bytes)" : *c;
}

enum class Failure { kKilled, kDiskFull };

// Runs the step with every file limited to `limit` bytes. Killed: in a child process that
// the kernel ends at the first write past the limit. Disk full: here, with the write failing
// (the commands the step runs inherit the limit as well).
void RunLimited(Failure failure, rlim_t limit, const std::function<void()>& step) {
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    const struct rlimit limited = {limit, before.rlim_max};  // the soft limit only: it can be lifted again
    if (failure == Failure::kKilled) {
        const pid_t child = fork();
        if (child == 0) {
            const struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            signal(SIGXFSZ, SIG_DFL);
            setrlimit(RLIMIT_FSIZE, &limited);
            step();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return;
    }
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    step();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
}

class FailureAtAnyPoint : public ::testing::TestWithParam<Scenario> {
protected:
    // A fresh sandbox prepared for the scenario, with the seams aimed at it.
    std::unique_ptr<Sandbox> Fresh() {
        auto box = std::make_unique<Sandbox>();
        EXPECT_TRUE(dualwiz::UseSeams(box->root().c_str(), nullptr, "no"));
        gDist = GetParam().dist;
        gFunc = GetParam().func;
        gPhase = 0;
        GetParam().prepare(*box);
        box->ClearRecord();
        return box;
    }

    void TearDown() override {
        dualwiz::UseSeams(nullptr, nullptr, nullptr);
        gDist = 0;
        gFunc = 1;
        gPhase = 0;
        std::filesystem::current_path(cwd_);
    }

    // Limits that cut the run short while it records each of its steps, and inside the
    // writes of the large files (which are longer than the whole record).
    std::set<rlim_t> Limits() {
        auto box = Fresh();
        GetParam().step();
        const std::string record = box->Read("/dualwiz.record").value_or("");
        std::set<rlim_t> limits{0};
        for (size_t at = 0; at < record.size(); at = record.find('\n', at) + 1) limits.insert(at + 1);
        for (size_t at = record.size() + 1; at < kInForce.size(); at += kInForce.size() / 5) limits.insert(at);
        return limits;
    }

    void Check(const Sandbox& box, const std::string& what, bool failed) {
        for (const FileRule& rule : GetParam().rules) {
            const Content now = box.Read(rule.path);
            if (!failed) {
                EXPECT_EQ(Shown(now), Shown(rule.done)) << rule.path << " after a run without failure";
                continue;
            }
            bool allowed = false;
            for (const Content& c : rule.allowed) allowed |= now == c;
            EXPECT_TRUE(allowed) << rule.path << " " << what << ": " << Shown(now);
        }
    }

    void RunAll(Failure failure) {
        if (GetParam().dist == 4 && failure == Failure::kDiskFull && !gHaveDisplay)
            GTEST_SKIP() << "a failed generation shows an error dialog: no X display for it";
        for (const rlim_t limit : Limits()) {
            auto box = Fresh();
            RunLimited(failure, limit, GetParam().step);
            Check(*box,
                  (failure == Failure::kKilled ? "killed at byte " : "disk full at byte ") + std::to_string(limit),
                  true);
        }
        auto box = Fresh();
        GetParam().step();
        Check(*box, "", false);
    }

private:
    std::string cwd_ = std::filesystem::current_path();
};

TEST_P(FailureAtAnyPoint, Killed) { RunAll(Failure::kKilled); }
TEST_P(FailureAtAnyPoint, DiskFull) { RunAll(Failure::kDiskFull); }

INSTANTIATE_TEST_SUITE_P(Steps, FailureAtAnyPoint, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
