// SPDX-License-Identifier: MIT
// A throw-away system root for dualwiz, and a runner for the real program inside it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

extern bool gHaveDisplay;  // set by the test main: GTK could open the Xvfb display

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return root_; }
    std::string Real(const std::string& systemPath) const { return root_ + systemPath; }
    void Write(const std::string& systemPath, const std::string& content) const;
    std::optional<std::string> Read(const std::string& systemPath) const;
    bool Exists(const std::string& systemPath) const;
    // The unpacked package under /tmp/nuvon; every file holds its own name below it.
    void Package() const;
    // Recorded events of one thread ("main" or "worker"; all when empty), commands without "sh ".
    std::vector<std::string> Record(const std::string& thread = "") const;
    void ClearRecord() const;

private:
    std::string base_, root_;
};

// Screenshot folder of one case below the test output directory ("" when none is set).
std::string ShotsDir(const std::string& name);

struct Outcome {
    int status = -1;
    std::string out;  // standard output
};

// Runs the real dualwiz binary in the sandbox; `whileRunning` runs alongside it.
Outcome RunDualwiz(const Sandbox& box, const std::vector<std::string>& args, const char* answer,
                   const std::string& shots, const std::function<void()>& whileRunning = {});

// In-process use of the program's functions: seams aimed at a fresh sandbox, the
// stand-in user answering "no", the working directory restored afterwards.
class InProcess : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<std::string> Recorded() const { return box.Record(); }
    Sandbox box;

private:
    std::string cwd_;
};
