// SPDX-License-Identifier: MIT
// The words of a scenario command: numbers, colours and named drawables.
#include <cstdlib>

#include "script_state.h"

namespace x15host {
namespace {

struct NamedColour {
    const char* name;
    uint32_t rgb;
};
constexpr NamedColour kColours[] = {
    {"black", 0x000000},  {"white", 0xFFFFFF}, {"red", 0xFF0000},     {"green", 0x00FF00}, {"blue", 0x0000FF},
    {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},  {"magenta", 0xFF00FF}, {"gray", 0x808080},
};

// 0xAARRGGBB of a colour word (alpha 0xFF unless given); false when it is none.
bool parseArgb(const std::string& text, uint32_t* argb) {
    for (const NamedColour& c : kColours)
        if (text == c.name) {
            *argb = 0xFF000000u | c.rgb;
            return true;
        }
    // With the leading # that is #RRGGBB or #AARRGGBB; the shorter form gets alpha 0xFF.
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    char* end = nullptr;
    const unsigned long v = strtoul(text.c_str() + 1, &end, 16);
    // Anything left after the hex digits, as in #12345G, makes the word no colour.
    if (*end) return false;
    *argb = text.size() == 7 ? 0xFF000000u | uint32_t(v) : uint32_t(v);
    return true;
}

}  // namespace

// words[0] is the command itself, which is why word() and flag() skip it.
Args::Args(int line, std::vector<std::string> words, std::map<std::string, std::string> options)
    : line_(line), words_(std::move(words)), options_(std::move(options)) {}

// Takes the flag out of the words, so it may stand anywhere in the line. Call this before reading
// arguments by index: the later ones move down, and references from word() no longer hold.
bool Args::flag(const char* name) {
    for (size_t i = 1; i < words_.size(); ++i)
        if (words_[i] == name) {
            words_.erase(words_.begin() + long(i));
            return true;
        }
    return false;
}

// A missing option and an empty one look the same here; hasOption() tells them apart.
std::string Args::option(const char* key) const {
    auto it = options_.find(key);
    return it == options_.end() ? std::string() : it->second;
}

// Only records the failure; the caller goes on and has to check failed() before acting.
void Args::need(size_t atLeast) {
    if (count() < atLeast) fail(command() + " needs " + std::to_string(atLeast) + " arguments");
}

const std::string& Args::word(size_t i) {
    if (i >= count()) {
        fail(command() + ": argument " + std::to_string(i + 1) + " is missing");
        // A reference to a member, so the caller can carry on with an empty word until it checks
        // failed().
        return empty_;
    }
    return words_[i + 1];
}

int Args::number(const std::string& text) {
    char* end = nullptr;
    const long v = strtol(text.c_str(), &end, 10);
    // Text left over, as in "12x", is refused. strtol() clamps huge input to the limits of long,
    // which this range also rejects, so the cast below loses nothing.
    if (text.empty() || *end || v < -1000000 || v > 1000000) {
        fail("not a number: \"" + text + "\"");
        return 0;
    }
    return static_cast<int>(v);
}

int Args::integer(size_t i) { return number(word(i)); }

std::vector<int> Args::integersFrom(size_t i, size_t group) {
    std::vector<int> out;
    for (size_t k = i; k < count(); ++k) out.push_back(integer(k));
    // No numbers at all fail as well. With groups of 4, five numbers fail, yet the vector is still
    // returned.
    if (out.empty() || out.size() % group) fail(command() + ": numbers come in groups of " + std::to_string(group));
    return out;
}

uint32_t Args::colourArgb(const std::string& colour) {
    uint32_t v = 0;
    if (!parseArgb(colour, &v)) fail("not a colour: \"" + colour + "\"");
    return v;
}

// A 0x word is the raw pixel value and is not converted; a malformed one falls through to
// colourArgb(), which refuses it.
uint32_t Args::pixel(const std::string& colour) {
    if (colour.rfind("0x", 0) == 0) {
        char* end = nullptr;
        const unsigned long v = strtoul(colour.c_str() + 2, &end, 16);
        if (colour.size() > 2 && !*end) return static_cast<uint32_t>(v);
    }
    const uint32_t argb = colourArgb(colour);
    // Multiplying by 0x101 repeats the byte, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080. Alpha
    // plays no part in the pixel.
    const auto c16 = [argb](int shift) { return static_cast<uint16_t>((argb >> shift & 0xFF) * 0x101); };
    return pixelFor(c16(16), c16(8), c16(0));
}

uint32_t Args::argb(const std::string& colour) {
    const uint32_t v = colourArgb(colour);
    const uint32_t a = v >> 24;
    // Render expects colours multiplied by their alpha; adding 127 rounds to the nearest. For
    // #80FF0000 red is (255 * 128 + 127) / 255 = 128, giving 0x80800000.
    const auto pre = [&](int shift) { return ((v >> shift & 0xFF) * a + 127) / 255 << shift; };
    return a << 24 | pre(16) | pre(8) | pre(0);
}

// Null is returned exactly when a failure is recorded, be it this one or an earlier one, so
// callers need only check failed().
DrawablePtr Args::drawable(size_t i) {
    const std::string& name = word(i);
    if (failed()) return nullptr;
    if (DrawablePtr d = scriptDrawable(name)) return d;
    fail("no window or pixmap \"" + name + "\"");
    return nullptr;
}

// Like drawable(), but the name of a pixmap is refused.
WindowPtr Args::window(size_t i) {
    const std::string& name = word(i);
    if (failed()) return nullptr;
    if (WindowPtr w = scriptWindow(name)) return w;
    fail("no window \"" + name + "\"");
    return nullptr;
}

}  // namespace x15host
