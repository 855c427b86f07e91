// SPDX-License-Identifier: MIT
// The scenario runner: splits a script into commands, runs each through its
// table, stops at the first failure with its line, and keeps what the
// scripts named until the host closes.
#include <fstream>
#include <sstream>

#include "script_state.h"
#include "x15host/host.h"
#include "x15host/render.h"

namespace x15host {
namespace {

// The words and options of one line; false (with why) for a broken quote.
bool splitLine(const std::string& line, std::vector<std::string>* words, std::map<std::string, std::string>* options,
               std::string* why) {
    // Position in the line, shared by the skipping of blanks and by both kinds of word.
    size_t i = 0;
    while (true) {
        while (i < line.size() && isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) return true;
        std::string w;
        // A quote counts only at the start of a word. Such a word goes straight to the words, so
        // "a=b" in quotes is an argument and not an option.
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // A backslash takes the next character as it is, which is how a quote or a
                // backslash gets into a quoted word.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w += line[i];
            }
            if (i >= line.size()) {
                *why = "a quote is not closed";
                return false;
            }
            ++i;
            words->push_back(w);
            continue;
        }
        while (i < line.size() && !isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        const size_t eq = w.find('=');
        // The first word is the command even with an equals sign in it, and a word that starts
        // with one stays a word. A key given twice keeps its last value.
        if (eq != std::string::npos && eq > 0 && !words->empty())
            (*options)[w.substr(0, eq)] = w.substr(eq + 1);
        else
            words->push_back(w);
    }
}

const CommandTable& commands() {
    // Built on the first call and kept. Both groups share one map, so a name added twice would
    // keep the later handler.
    static const CommandTable table = [] {
        CommandTable t;
        addSceneCommands(t);
        addDrawCommands(t);
        return t;
    }();
    return table;
}

}  // namespace

// One state for the whole process: names made by one script are still known to the next until
// releaseScript() resets it.
ScriptState& scriptState() {
    static ScriptState s;
    return s;
}

// Keeps one GC per depth and makes it at the first drawing on that depth. The settings collected
// by the gc command are applied then, so it does not matter whether gc came before or after the
// first drawing.
GCPtr scriptGC(DrawablePtr d) {
    ScriptState& s = scriptState();
    auto it = s.gcs.find(d->depth);
    if (it != s.gcs.end()) return it->second;
    GCPtr gc = createGC(d->pScreen, d->depth);
    if (!gc) return nullptr;
    changeGC(gc, s.mask, s.values);
    if (s.clipped) setClipRectangles(gc, 0, 0, s.clip);
    s.gcs[d->depth] = gc;
    return gc;
}

// Only the GCs go; mask, values and clip stay in the state, so scriptGC() makes equal ones at the
// next drawing.
void dropScriptGCs() {
    for (auto& g : scriptState().gcs) freeGC(g.second);
    scriptState().gcs.clear();
}

// Before the screens close: GCs and pixmaps go through the screen's members
// while a module's wrappers are still there.
void releaseScript() {
    ScriptState& s = scriptState();
    if (started()) {
        dropScriptGCs();
        for (auto& p : s.pixmaps) destroyPixmap(p.second);
        for (CursorPtr c : s.cursors) freeCursor(c);
    }
    for (auto& p : s.pictures) freePicture(p.second);
    // Forgets the names, the GC settings and the output directory in one go, so no pointer to a
    // freed object is left behind.
    s = ScriptState{};
}

WindowPtr scriptWindow(const std::string& name) {
    // "root" is answered before the map is searched, and is null while the host is not started.
    if (name == "root") return started() ? rootWindow() : nullptr;
    auto it = scriptState().windows.find(name);
    return it == scriptState().windows.end() ? nullptr : it->second;
}

// Windows and pixmaps share one set of names, with windows looked up first. The creating commands
// use this lookup to refuse a name already taken.
DrawablePtr scriptDrawable(const std::string& name) {
    if (WindowPtr w = scriptWindow(name)) return &w->drawable;
    auto it = scriptState().pixmaps.find(name);
    return it == scriptState().pixmaps.end() ? nullptr : &it->second->drawable;
}

ScriptResult runScript(const std::string& text, const ScriptOptions& options) {
    ScriptResult r;
    if (!started()) {
        r.ok = false;
        r.error = "the host is not started";
        return r;
    }
    scriptState().outputDir = options.outputDir.empty() ? "." : options.outputDir;
    // Fills in the shared result and returns a copy; the count of commands run so far is kept.
    const auto failAt = [&r](int line, const std::string& why) {
        r.ok = false;
        r.line = line;
        r.error = why;
        return r;
    };
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines are counted too, so the number matches the line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> words;
        std::map<std::string, std::string> opts;
        std::string why;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (!splitLine(line, &words, &opts, &why)) return failAt(number, why);
        // words[0] exists here: the line has a visible character, and splitLine() makes no option
        // before there is a word.
        auto it = commands().find(words[0]);
        if (it == commands().end()) return failAt(number, "unknown command \"" + words[0] + "\"");
        Args args(number, words, opts);
        it->second(args);
        // Handlers return nothing; they record a failure in args, which is looked at once they are
        // done.
        if (args.failed()) return failAt(number, args.error());
        ++r.commands;
        // A callback that returns false ends the script early, and this is not reported as a
        // failure.
        if (options.afterCommand && !options.afterCommand(number, words[0])) return r;
    }
    return r;
}

// When the file cannot be read the result has no line, unlike a failure inside the script.
ScriptResult runScriptFile(const std::string& path, const ScriptOptions& options) {
    std::ifstream f(path);
    if (!f) {
        ScriptResult r;
        r.ok = false;
        r.error = "cannot read " + path;
        return r;
    }
    std::stringstream text;
    text << f.rdbuf();
    return runScript(text.str(), options);
}

}  // namespace x15host
