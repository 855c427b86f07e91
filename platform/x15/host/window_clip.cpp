// SPDX-License-Identifier: MIT
// Clips of the window tree, computed as an X server does: a window's
// borderClip is its outside, cut to the visible inside of its parent and
// to what mapped siblings above it leave; its clipList is its inside within
// that, less what its mapped children cover. After a change of the tree the
// contents that moved are copied and what became visible is painted.
#include <pixman.h>

#include "scoped_region.h"
#include "window_tree.h"

namespace x15host {
namespace {

BoxRec box16(long x1, long y1, long x2, long y2) { return {clamp16(x1), clamp16(y1), clamp16(x2), clamp16(y2)}; }

void setRegion(RegionPtr r, RegionPtr value) { miRegionCopy(r, value); }

void setRegion(RegionPtr r, BoxRec box) {
    ScopedRegion b(box);
    miRegionCopy(r, b);
}

bool sameRegion(const RegionRec* a, const RegionRec* b) {
    return pixman_region_equal(reinterpret_cast<const pixman_region16_t*>(a),
                               reinterpret_cast<const pixman_region16_t*>(b));
}

bool sameGeometry(const DrawableRec& a, const DrawableRec& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Clips of w's children from the part of w's inside that shows; w keeps
// what they leave as its clipList.
void clipChildren(WindowPtr w, RegionPtr inside) {
    ScopedRegion remaining(inside);
    for (WindowPtr c = w->firstChild; c; c = c->nextSib) {
        if (!c->viewable) {
            forEachInTree(c, [](WindowPtr x) {
                miRegionEmpty(&x->clipList);
                miRegionEmpty(&x->borderClip);
            });
            continue;
        }
        ScopedRegion outer(outerBox(c));
        miIntersect(&c->borderClip, outer, remaining);
        miSubtract(remaining, remaining, outer);
        ScopedRegion cInside(insideBox(c));
        miIntersect(cInside, cInside, &c->borderClip);
        clipChildren(c, cInside);
    }
    setRegion(&w->clipList, remaining);
}

}  // namespace

BoxRec insideBox(WindowPtr w) {
    const DrawableRec& d = w->drawable;
    return box16(d.x, d.y, long(d.x) + d.width, long(d.y) + d.height);
}

BoxRec outerBox(WindowPtr w) {
    const DrawableRec& d = w->drawable;
    const long bw = w->borderWidth;
    return box16(d.x - bw, d.y - bw, long(d.x) + d.width + bw, long(d.y) + d.height + bw);
}

bool isInferiorOrSelf(WindowPtr w, WindowPtr ancestor) {
    for (; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

void placeWindow(WindowPtr w) {
    forEachInTree(w, [](WindowPtr x) {
        WindowPtr p = x->parent;
        if (!p) return;
        x->drawable.x = clamp16(long(p->drawable.x) + x->origin.x);
        x->drawable.y = clamp16(long(p->drawable.y) + x->origin.y);
        x->realized = x->viewable = x->mapped && p->viewable;
        // The inside and outside as far as the parent's inside reaches.
        setRegion(&x->winSize, insideBox(x));
        miIntersect(&x->winSize, &x->winSize, &p->winSize);
        setRegion(&x->borderSize, outerBox(x));
        miIntersect(&x->borderSize, &x->borderSize, &p->winSize);
    });
}

void computeClips(WindowPtr root) {
    setRegion(&root->borderClip, insideBox(root));
    ScopedRegion inside(insideBox(root));
    clipChildren(root, inside);
}

TreeChange::TreeChange(WindowPtr root) : root_(root) {
    forEachInTree(root, [this](WindowPtr w) {
        saved_.push_back(Saved{w, {}, {}, w->drawable});
        Saved& s = saved_.back();
        miRegionInit(&s.clip, nullptr, 1);
        miRegionInit(&s.border, nullptr, 1);
        miRegionCopy(&s.clip, &w->clipList);
        miRegionCopy(&s.border, &w->borderClip);
    });
}

TreeChange::~TreeChange() {
    for (Saved& s : saved_) {
        miRegionUninit(&s.clip);
        miRegionUninit(&s.border);
    }
}

TreeChange::Saved* TreeChange::savedOf(WindowPtr w) {
    for (Saved& s : saved_)
        if (s.w == w) return &s;
    return nullptr;
}

void TreeChange::finish() {
    placeWindow(root_);
    computeClips(root_);
    ScreenPtr pScreen = root_->drawable.pScreen;

    forEachInTree(root_, [this](WindowPtr w) {
        Saved* s = savedOf(w);
        if (!s || !sameGeometry(s->geometry, w->drawable) || !sameRegion(&s->clip, &w->clipList) ||
            !sameRegion(&s->border, &w->borderClip))
            w->drawable.serialNumber = nextSerialNumber();
    });

    // What was visible of a moved window goes along with it.
    int dx = 0, dy = 0;
    if (moved_ && moved_->viewable) {
        if (Saved* s = savedOf(moved_)) {
            dx = moved_->drawable.x - oldOrigin_.x;
            dy = moved_->drawable.y - oldOrigin_.y;
            ScopedRegion oldRegion(&s->border);
            if (!oldRegion.empty()) pScreen->CopyWindow(moved_, oldOrigin_, oldRegion);
        }
    }

    forEachInTree(root_, [&](WindowPtr w) {
        if (!w->viewable) return;
        ScopedRegion oldClip, oldBorder;
        Saved* s = savedOf(w);
        if (s && !(forgotten_ && isInferiorOrSelf(w, forgotten_))) {
            miRegionCopy(oldClip, &s->clip);
            miRegionCopy(oldBorder, &s->border);
            if (moved_ && isInferiorOrSelf(w, moved_)) {
                miTranslateRegion(oldClip, dx, dy);
                miTranslateRegion(oldBorder, dx, dy);
            }
        }
        ScopedRegion border(&w->borderClip);
        ScopedRegion inside(insideBox(w));
        miSubtract(border, border, inside);
        miSubtract(border, border, oldBorder);
        if (!border.empty()) pScreen->PaintWindowBorder(w, border, PW_BORDER);

        ScopedRegion exposed(&w->clipList);
        miSubtract(exposed, exposed, oldClip);
        if (exposed.empty()) return;
        RegionPtr paint = exposed;
        // The host keeps no backing store: what RestoreAreas leaves is
        // painted. A region other than the one given belongs to its maker.
        if (w->backingStore && pScreen->RestoreAreas) paint = pScreen->RestoreAreas(w, exposed);
        if (paint && REGION_NOTEMPTY(paint) && w->backgroundState != kBackgroundNone)
            pScreen->PaintWindowBackground(w, paint, PW_BACKGROUND);
    });
}

}  // namespace x15host
