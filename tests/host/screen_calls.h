// SPDX-License-Identifier: MIT
// Records the calls the host makes through the screen's window members, the
// way a module's wrappers would see them, and passes them on.
#pragma once
#include <string>
#include <vector>

#include "draw_fixture.h"

struct ScreenCall {
    std::string member;  // "background", "border", "copy" or "restore"
    WindowPtr window;
    Picture region;  // the region given, over the screen
    DDXPointRec oldOrigin;
};

class ScreenCalls {
public:
    ScreenCalls() {
        ScreenPtr s = x15host::screen();
        self() = this;
        saved_ = *s;
        s->PaintWindowBackground = [](WindowPtr w, RegionPtr r, int what) {
            self()->add("background", w, r);
            self()->saved_.PaintWindowBackground(w, r, what);
        };
        s->PaintWindowBorder = [](WindowPtr w, RegionPtr r, int what) {
            self()->add("border", w, r);
            self()->saved_.PaintWindowBorder(w, r, what);
        };
        s->CopyWindow = [](WindowPtr w, DDXPointRec old, RegionPtr r) {
            self()->add("copy", w, r, old);
            self()->saved_.CopyWindow(w, old, r);
        };
        s->RestoreAreas = [](WindowPtr w, RegionPtr r) {
            self()->add("restore", w, r);
            return self()->saved_.RestoreAreas(w, r);
        };
    }
    ~ScreenCalls() {
        if (!x15host::started()) return;
        ScreenPtr s = x15host::screen();
        s->PaintWindowBackground = saved_.PaintWindowBackground;
        s->PaintWindowBorder = saved_.PaintWindowBorder;
        s->CopyWindow = saved_.CopyWindow;
        s->RestoreAreas = saved_.RestoreAreas;
    }

    std::vector<ScreenCall> calls;
    // The members called for a window, in order.
    std::vector<std::string> membersFor(WindowPtr w) const {
        std::vector<std::string> out;
        for (const ScreenCall& c : calls)
            if (c.window == w) out.push_back(c.member);
        return out;
    }
    const ScreenCall* find(const std::string& member, WindowPtr w) const {
        for (const ScreenCall& c : calls)
            if (c.member == member && c.window == w) return &c;
        return nullptr;
    }

private:
    static ScreenCalls*& self() {
        static ScreenCalls* s = nullptr;
        return s;
    }
    void add(const char* member, WindowPtr w, RegionPtr r, DDXPointRec old = {}) {
        calls.push_back({member, w, DrawTest::regionPictureOf(r), old});
    }
    ScreenRec saved_;
};
