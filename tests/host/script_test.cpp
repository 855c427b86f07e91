// SPDX-License-Identifier: MIT
// The scenario runner: a short script's effects, failures with their line,
// the per-command callback, the shipped desktop script, and the program.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "draw_fixture.h"
#include "x15host/script.h"

namespace {

// A folder of one test's own, removed after it.
struct TempDir {
    // Stays empty when mkdtemp fails, and the destructor takes that as nothing to remove.
    std::string path;
    TempDir() {
        // mkdtemp writes the chosen name over the six X's, so the template has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/x15host-script-XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~TempDir() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

class Script : public DrawTest {};

TEST_F(Script, RunsAShortDesktop) {
    start(16, 8);
    const x15host::ScriptResult r = x15host::runScript(R"(
        # two windows, one drawn on, moved, then uncovered
        window a root 1 1 6 4 bg=#00FF00
        window b root 4 2 6 4 bg=blue border=1 bd=white
        map a
        map b
        gc fg=red
        fill a 0 0 2 1
        move a 0 0
        unmap b
        points root 15 7
        expect 0 0 red
        expect 15 7 0xFF0000
    )");
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    EXPECT_EQ(r.commands, 11);
    WindowPtr a = x15host::scriptWindow("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->drawable.x, 0);
    EXPECT_FALSE(x15host::scriptWindow("b")->mapped);
    EXPECT_EQ(screenPicture(kRGBW),
              (Picture{"rrgggg..........", "gggggg..........", "gggggg..........", "gggggg..........",
                       "................", "................", "................", "...............r"}));
}

TEST_F(Script, FailuresNameTheirLine) {
    start(16, 8);
    struct Case {
        const char* script;
        int line;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"map nowhere", 1, "no window \"nowhere\""},
        {"\n# nothing\nfrobnicate root", 3, "unknown command \"frobnicate\""},
        {"fill root 1 2 3", 1, "groups of 4"},
        {"gc fg=#12345", 1, "not a colour"},
        {"gc cap=pointy", 1, "none of the choices"},
        {"text root 1 1 \"open", 1, "quote"},
        {"window w root 0 0 0 4", 1, "cannot be made"},
        {"pixmap p 4 4 depth=1\ncopy p root 0 0 1 1 0 0", 2, "refused with error 8"},
        {"expect 0 0 white", 1, "pixel 0,0 is 0x0, not 0xFFFFFF"},
        {"composite over red root 0 0 0 0 4 4", 1, "refused with error 1"},
        {"mode 0x0", 1, "cannot be set"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        // A fresh screen for each case keeps windows, pixmaps and GC settings made before a
        // failure from changing the result of the next script.
        x15host::close();
        start(16, 8);
        const x15host::ScriptResult r = x15host::runScript(k.script);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, k.line);
        // Only a fragment is looked for, so the message may say more around it.
        EXPECT_NE(r.error.find(k.error), std::string::npos) << r.error;
    }
}

TEST_F(Script, CallsBackAfterEachCommandAndStopsWhenAsked) {
    start(16, 8);
    std::vector<std::string> seen;
    x15host::ScriptOptions options;
    options.afterCommand = [&seen](int line, const std::string& command) {
        seen.push_back(std::to_string(line) + " " + command);
        return command != "step";
    };
    const x15host::ScriptResult r =
        x15host::runScript("gc fg=white\nfill root 0 0 1 1\nstep\nfill root 1 1 1 1", options);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(seen, (std::vector<std::string>{"1 gc", "2 fill", "3 step"}));
    EXPECT_EQ(x15host::readPixel(1, 1), 0u) << "stopped before the last fill";
}

// The desktop script shipped with the host runs cleanly on the screen it is
// written for and leaves its snapshots.
TEST_F(Script, ShippedDesktopRuns) {
    x15host::Config c;
    c.render = true;
    c.xv = true;
    c.xvAdaptors = {x15host::XvAdaptorConfig{}};
    startWith(c);
    // Lives until the end of the test, so the snapshots are still there when stat looks for them.
    TempDir dir;
    x15host::ScriptOptions options;
    options.outputDir = dir.path;
    const x15host::ScriptResult r = x15host::runScriptFile(X15HOST_SCENARIOS "/desktop.script", options);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    for (const char* f : {"desktop-1.png", "desktop-2.png", "desktop-3.png"}) {
        struct stat st;
        EXPECT_EQ(stat((options.outputDir + "/" + f).c_str(), &st), 0) << f;
    }
    EXPECT_EQ(screen()->width, 800);
}

// The arguments pass through the shell, so each path in them must be free of spaces and shell
// characters. Returns the program's exit code, or -1 if it did not exit normally, for instance
// when a signal ended it.
int runProgram(const std::string& args) {
    const int status = std::system((std::string(X15HOST_SCRIPT) + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Script, ProgramRunsAFileAndReportsFailures) {
    TempDir temp;
    const std::string& dir = temp.path;
    // Each temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(dir + "/good.script") << "gc fg=white\nfill root 0 0 4 4\nexpect 1 1 white\nsnapshot shot.png\n";
    std::ofstream(dir + "/bad.script") << "gc fg=white\nexpect 1 1 white\n";
    const std::string common = "--mode 16x8 --log " + dir + "/log --out " + dir + " ";
    EXPECT_EQ(runProgram(common + dir + "/good.script"), 0);
    struct stat st;
    EXPECT_EQ(stat((dir + "/shot.png").c_str(), &st), 0);
    // Nothing is filled in this script, so its expect finds no white at 1,1.
    EXPECT_EQ(runProgram(common + dir + "/bad.script"), 1);
    EXPECT_EQ(runProgram(common + dir + "/missing.script"), 1);
    // An option without its value ends with 2, apart from the 1 given for a script that fails or
    // cannot be found.
    EXPECT_EQ(runProgram("--mode"), 2);
}

}  // namespace
