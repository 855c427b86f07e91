// SPDX-License-Identifier: MIT
// Scenario commands for the scene: windows, pixmaps, the cursor, Xv video,
// resolution changes, main-loop steps, snapshots and pixel checks.
#include "script_state.h"
#include "window_tree.h"
#include "x15host/host.h"
#include "x15host/render.h"

namespace x15host {
namespace {

// Reads options and removes the "backing" flag, so it has to run before arguments are taken by
// index. Without bg= or bd= the defaults of WindowAttributes stay.
WindowAttributes attributesOf(Args& a) {
    WindowAttributes w;
    const std::string bg = a.option("bg");
    if (bg == "none")
        w.background = WindowAttributes::None;
    else if (bg == "parent")
        w.background = WindowAttributes::ParentRelative;
    else if (!bg.empty())
        w.backgroundPixel = a.pixel(bg);
    if (a.hasOption("bd")) w.borderPixel = a.pixel(a.option("bd"));
    if (a.flag("backing")) w.backingStore = kAlways;
    return w;
}

void createWindowCommand(Args& a) {
    // Comes first because removing a flag shifts the words, and name below is a reference to one
    // of them.
    const WindowAttributes attributes = attributesOf(a);
    a.need(6);
    const std::string& name = a.word(0);
    WindowPtr parent = a.window(1);
    const int x = a.integer(2), y = a.integer(3), w = a.integer(4), h = a.integer(5);
    const int border = a.hasOption("border") ? a.number(a.option("border")) : 0;
    if (a.failed()) return;
    // Checks windows, pixmaps and "root" together, so one name cannot mean two drawables.
    if (scriptDrawable(name)) return a.fail("\"" + name + "\" is taken");
    WindowPtr win = createWindow(parent, x, y, w, h, border, attributes);
    if (!win) return a.fail("the window cannot be made");
    scriptState().windows[name] = win;
}

// The named window and those it holds are forgotten with it.
void destroyCommand(Args& a) {
    WindowPtr w = a.window(0);
    if (a.failed() || w == rootWindow()) return a.fail("the root stays");
    ScriptState& s = scriptState();
    // Runs before destroyWindow(), while the tree can still be walked and the pointers in the map
    // are good.
    for (auto it = s.windows.begin(); it != s.windows.end();) {
        if (!isInferiorOrSelf(it->second, w)) {
            ++it;
            continue;
        }
        // The picture is dropped before its window, as pictures are kept under the drawable's
        // address.
        auto p = s.pictures.find(&it->second->drawable);
        if (p != s.pictures.end()) {
            freePicture(p->second);
            s.pictures.erase(p);
        }
        // erase() gives the next entry, which is why the loop header does not advance.
        it = s.windows.erase(it);
    }
    destroyWindow(w);
}

// Shared by the commands that need nothing but a window; change is called only if the name was
// found.
void windowCommand(Args& a, void (*change)(WindowPtr)) {
    WindowPtr w = a.window(0);
    if (!a.failed()) change(w);
}

void pixmapCommand(Args& a) {
    a.need(3);
    const std::string& name = a.word(0);
    const int w = a.integer(1), h = a.integer(2);
    const int depth = a.hasOption("depth") ? a.number(a.option("depth")) : 0;
    if (a.failed()) return;
    // The name is checked before anything is created, so a refused one leaves no pixmap behind.
    if (scriptDrawable(name)) return a.fail("\"" + name + "\" is taken");
    PixmapPtr p = createPixmap(screen(), w, h, depth);
    if (!p) return a.fail("the pixmap cannot be made");
    scriptState().pixmaps[name] = p;
}

void freeCommand(Args& a) {
    ScriptState& s = scriptState();
    auto it = s.pixmaps.find(a.word(0));
    if (a.failed() || it == s.pixmaps.end()) return a.fail("no pixmap \"" + a.word(0) + "\"");
    // The picture goes first: it refers to the pixmap, and its key is an address that may be used
    // again.
    auto p = s.pictures.find(&it->second->drawable);
    if (p != s.pictures.end()) {
        freePicture(p->second);
        s.pictures.erase(p);
    }
    destroyPixmap(it->second);
    s.pixmaps.erase(it);
}

// Cursor shapes: an arrow with a white outline, or a black block.
void cursorShapeCommand(Args& a) {
    const std::string& shape = a.word(0);
    if (a.failed()) return;
    if (shape == "none") {
        setCursor(nullptr);
        return;
    }
    // The size of the arrow; only a block reads its width and height from the words.
    int w = 12, h = 16;
    if (shape == "block") {
        w = a.integer(1);
        h = a.integer(2);
    } else if (shape != "arrow") {
        return a.fail("no cursor shape \"" + shape + "\"");
    }
    if (a.failed() || w <= 0 || h <= 0 || w > 64 || h > 64) return a.fail("a cursor is 1 to 64 pixels a side");
    // Cursor bitmaps have one bit per pixel with padded rows: 12 pixels take 4 bytes, 33 take 8.
    const int rowBytes = paddedRowBytes(w, 1);
    std::vector<uint8_t> source(size_t(rowBytes * h)), mask(size_t(rowBytes * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The arrow is a triangle that widens by one pixel every two rows, and the source is a
            // smaller one inside it. In row 7 the mask covers x 0 to 4 and the source 1 and 2, so
            // 0, 3 and 4 show the white outline.
            const bool inMask = shape == "block" || 2 * x <= y + 1;
            const bool inSource = shape == "block" ? true : 2 * x < y - 1 && x > 0;
            // The lowest bit is the leftmost pixel, as screenInfo announces: x = 10 is bit 2 of
            // byte 1.
            if (inMask) mask[size_t(y * rowBytes + x / 8)] |= uint8_t(1u << (x % 8));
            if (inSource) source[size_t(y * rowBytes + x / 8)] |= uint8_t(1u << (x % 8));
        }
    const uint16_t black[3] = {0, 0, 0}, white[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    CursorPtr c = createCursor(w, h, 0, 0, source, mask, black, white);
    if (!c) return a.fail("the cursor cannot be made");
    // Kept in the state so that releaseScript() can free it; cursors replaced by a later one stay
    // until then.
    scriptState().cursors.push_back(c);
    setCursor(c);
}

// Without image= the format is YUY2. An unknown name records a failure and gives 0, so check
// failed() before using it.
int imageId(Args& a) {
    const std::string name = a.hasOption("image") ? a.option("image") : "yuy2";
    if (name == "yuy2") return FOURCC_YUY2;
    if (name == "yv12") return FOURCC_YV12;
    if (name == "i420") return FOURCC_I420;
    if (name == "rv16") return FOURCC_RV16;
    a.fail("no image format \"" + name + "\"");
    return 0;
}

// A picture of colour bars in the image's bytes, as large as the window area.
void xvPutCommand(Args& a) {
    a.need(6);
    const int adaptor = a.integer(0);
    WindowPtr w = a.window(1);
    XvPutImageArgs v;
    v.adaptor = adaptor;
    v.port = a.hasOption("port") ? a.number(a.option("port")) : 0;
    v.drwX = a.integer(2), v.drwY = a.integer(3), v.drwW = a.integer(4), v.drwH = a.integer(5);
    v.image = imageId(a);
    if (a.failed()) return;
    // The source is as large as the drawn area, so the picture is put without scaling.
    v.srcW = v.width = v.drwW;
    v.srcH = v.height = v.drwH;
    // The bytes live in the script state, one buffer per adaptor, so they outlast this command
    // until the next picture on the same adaptor or releaseScript().
    std::vector<unsigned char>& buf = scriptState().xvImages[adaptor];
    buf.assign(xvImageSize(v.image, v.width, v.height) + 1, 0);
    // The values rise in steps of 29 along the buffer and wrap at a byte. With 801 bytes the
    // divisor is 101, so bytes 0 to 2 are 0 and byte 3 is 29. The + 1 keeps the divisor above
    // zero.
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<unsigned char>(i * 37 / (buf.size() / 8 + 1) * 29);
    v.buf = buf.data();
    if (int rc = xvPutImage(&w->drawable, v)) a.fail("the Xv picture was refused: " + std::to_string(rc));
}

void xvStopCommand(Args& a) {
    // Taken out first so that the adaptor is word 0 wherever "exit" stands.
    const bool exit = a.flag("exit");
    const int adaptor = a.integer(0);
    const int port = a.hasOption("port") ? a.number(a.option("port")) : 0;
    if (a.failed()) return;
    if (int rc = xvStopVideo(adaptor, port, exit)) a.fail("stopping the video was refused: " + std::to_string(rc));
}

void modeCommand(Args& a) {
    int w = 0, h = 0;
    const std::string& size = a.word(0);
    if (a.failed() || sscanf(size.c_str(), "%dx%d", &w, &h) != 2) return a.fail("a mode is WxH");
    if (!switchMode(w, h)) return a.fail("the mode " + size + " cannot be set");
    // The GCs are dropped once the mode is set; the next drawing makes new ones with the same
    // settings.
    dropScriptGCs();
}

// Without arguments this is one step of 0 ms; the second number is handed to every step.
void stepCommand(Args& a) {
    const int n = a.count() > 0 ? a.integer(0) : 1;
    const int ms = a.count() > 1 ? a.integer(1) : 0;
    if (a.failed() || n < 0 || ms < 0) return a.fail("step N MS, both not negative");
    for (int i = 0; i < n; ++i) runStep(static_cast<CARD32>(ms));
}

void snapshotCommand(Args& a) {
    const std::string& file = a.word(0);
    if (a.failed()) return;
    // A path from the root is used as it is; others go below the output directory, which
    // runScript() sets to "." when none is given.
    const std::string path = file[0] == '/' ? file : scriptState().outputDir + "/" + file;
    if (!savePng(path)) a.fail("cannot write " + path);
}

void expectCommand(Args& a) {
    a.need(3);
    const int x = a.integer(0), y = a.integer(1);
    // Both forms of colour work: a 0x value is compared as it is, a colour word is first turned
    // into a pixel of the screen.
    const uint32_t want = a.pixel(a.word(2));
    if (a.failed()) return;
    const uint32_t got = readPixel(x, y);
    if (got != want) {
        char text[96];
        // Both values are shown in hex, so the one read can be copied into the script as a 0x
        // word.
        snprintf(text, sizeof text, "pixel %d,%d is 0x%X, not 0x%X", x, y, got, want);
        a.fail(text);
    }
}

}  // namespace

// Handlers collect all their arguments first and act only if none failed, so a bad line does not
// change the scene halfway.
void addSceneCommands(CommandTable& t) {
    t["window"] = createWindowCommand;
    t["destroy"] = destroyCommand;
    t["map"] = [](Args& a) { windowCommand(a, mapWindow); };
    t["unmap"] = [](Args& a) { windowCommand(a, unmapWindow); };
    t["raise"] = [](Args& a) { windowCommand(a, raiseWindow); };
    t["lower"] = [](Args& a) { windowCommand(a, lowerWindow); };
    t["move"] = [](Args& a) {
        WindowPtr w = a.window(0);
        const int x = a.integer(1), y = a.integer(2);
        if (!a.failed()) moveWindow(w, x, y);
    };
    t["resize"] = [](Args& a) {
        WindowPtr w = a.window(0);
        // Takes the position as well as the size, so a resize can also move the window.
        const int x = a.integer(1), y = a.integer(2), width = a.integer(3), height = a.integer(4);
        if (!a.failed()) configureWindow(w, x, y, width, height);
    };
    t["background"] = [](Args& a) {
        WindowPtr w = a.window(0);
        const uint32_t p = a.pixel(a.word(1));
        if (!a.failed()) setWindowBackground(w, p);
    };
    t["border"] = [](Args& a) {
        WindowPtr w = a.window(0);
        const uint32_t p = a.pixel(a.word(1));
        if (!a.failed()) setWindowBorder(w, p);
    };
    t["clear"] = [](Args& a) {
        // Removed before the words are counted, or "clear root exposures" would look as if a box
        // followed.
        const bool exposures = a.flag("exposures");
        WindowPtr w = a.window(0);
        // Without a box all four are 0; in X a zero width or height reaches to the window's edge,
        // so the whole window is cleared.
        const std::vector<int> box = a.count() > 1 ? a.integersFrom(1, 4) : std::vector<int>{0, 0, 0, 0};
        if (!a.failed()) clearArea(w, box[0], box[1], box[2], box[3], exposures);
    };
    t["pixmap"] = pixmapCommand;
    t["free"] = freeCommand;
    t["cursor"] = [](Args& a) {
        const int x = a.integer(0), y = a.integer(1);
        if (!a.failed()) moveSprite(x, y);
    };
    t["cursor-shape"] = cursorShapeCommand;
    t["xv-put"] = xvPutCommand;
    t["xv-stop"] = xvStopCommand;
    t["mode"] = modeCommand;
    t["step"] = stepCommand;
    t["snapshot"] = snapshotCommand;
    t["expect"] = expectCommand;
}

}  // namespace x15host
