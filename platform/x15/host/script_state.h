// SPDX-License-Identifier: MIT
// The scenario runner's state between commands and scripts, the words of
// one command, and the command tables of its files.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "state.h"
#include "x15host/requests.h"
#include "x15host/script.h"

namespace x15host {

struct ScriptState {
    std::map<std::string, WindowPtr> windows;
    std::map<std::string, PixmapPtr> pixmaps;
    std::map<int, GCPtr> gcs;  // one per depth, made on first use
    GCValues values;
    unsigned long mask = 0;  // the components the script set
    bool clipped = false;
    std::vector<xRectangle> clip;
    std::map<DrawablePtr, PicturePtr> pictures;
    std::vector<CursorPtr> cursors;
    std::map<int, std::vector<unsigned char>> xvImages;  // per adaptor, while the driver may keep it
    std::string outputDir = ".";
};
ScriptState& scriptState();

// The words of one command line. Accessors record the first problem they
// meet; the command then stops and the script fails with it.
class Args {
public:
    Args(int line, std::vector<std::string> words, std::map<std::string, std::string> options);

    int line() const { return line_; }
    const std::string& command() const { return words_[0]; }
    size_t count() const { return words_.size() - 1; }  // positional words after the command
    // Takes a bare word out of the positional words; true when it was there.
    bool flag(const char* name);
    bool hasOption(const char* key) const { return options_.count(key) != 0; }
    std::string option(const char* key) const;

    void need(size_t atLeast);
    const std::string& word(size_t i);
    int integer(size_t i);
    int number(const std::string& text);
    // The positional words from i on as integers, a whole number of groups.
    std::vector<int> integersFrom(size_t i, size_t group);
    uint32_t pixel(const std::string& colour);
    // Premultiplied 0xAARRGGBB of a Render colour.
    uint32_t argb(const std::string& colour);
    DrawablePtr drawable(size_t i);
    WindowPtr window(size_t i);

    void fail(const std::string& why) {
        if (error_.empty()) error_ = why;
    }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    // 0xAARRGGBB as written (alpha 0xFF unless given).
    uint32_t colourArgb(const std::string& colour);

    int line_;
    std::vector<std::string> words_;
    std::map<std::string, std::string> options_;
    std::string error_;
    const std::string empty_;
};

using Command = std::function<void(Args&)>;
using CommandTable = std::map<std::string, Command>;
void addSceneCommands(CommandTable& table);
void addDrawCommands(CommandTable& table);

// The GC the script draws on d with, made through the screen's CreateGC.
GCPtr scriptGC(DrawablePtr d);
// Forgets the script's GCs (after a mode switch the next ones are made anew).
void dropScriptGCs();

}  // namespace x15host
