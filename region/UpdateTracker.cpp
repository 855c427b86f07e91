// SPDX-License-Identifier: MIT
// Changed and copied areas collected between two updates.
#include "region/UpdateTracker.h"

// addChanged, addCopied, isEmpty and clear share their names with
// operations of other records; they are reached through the slots only.
namespace {

void addChanged(SimpleUpdateTracker* t, const Region* region) { t->changed.includeRegion(&t->changed, region); }

// With copy tracking on, one copy is kept at a time: the first copy after a
// clear is recorded with its delta, and the part of it whose source had
// already changed is recorded as changed too. Any further copy before the
// next clear is recorded as a change of its destination. Either way changed
// and copied together cover the destination and everything covered before.
void addCopied(SimpleUpdateTracker* t, const Region* dest, const Point* delta) {
    if (!t->copyEnabled) {
        addChanged(t, dest);
        return;
    }
    if (dest->isEmpty(dest)) return;
    if (!t->copied.isEmpty(&t->copied)) {
        addChanged(t, dest);
        return;
    }
    t->copied.includeRegion(&t->copied, dest);
    t->copyDelta = *delta;
    // Changed source pixels, seen at their destination.
    ScopedRegion moved;
    moved->includeRegion(moved.get(), &t->changed);
    moved->translate(moved.get(), delta);
    ScopedRegion stale(moved->intersect(moved.get(), dest));
    addChanged(t, stale.get());
}

bool isEmpty(const SimpleUpdateTracker* t) { return t->changed.isEmpty(&t->changed) && t->copied.isEmpty(&t->copied); }

void clear(SimpleUpdateTracker* t) {
    t->changed.clear(&t->changed);
    t->copied.clear(&t->copied);
}

}  // namespace

extern "C" {

void getUpdate(SimpleUpdateTracker* t, UpdateInfo* out, Region clip) {
    t->copied.excludeRegion(&t->copied, t->changed);
    out->changed = t->changed.intersect(&t->changed, &clip);
    out->copied = t->copied.intersect(&t->copied, &clip);
    out->copyDelta = t->copyDelta;
}

void SimpleUpdateTrackerInit(SimpleUpdateTracker* t) {
    RegionInit(&t->changed);
    RegionInit(&t->copied);
    t->addChanged = addChanged;
    t->addCopied = addCopied;
    t->isEmpty = isEmpty;
    t->getUpdate = getUpdate;
    t->clear = clear;
    t->copyEnabled = false;
}

void SimpleUpdateTrackerInitA(SimpleUpdateTracker* t, bool copyEnabled) {
    SimpleUpdateTrackerInit(t);
    t->copyEnabled = copyEnabled;
}

void SimpleUpdateTrackerFree(SimpleUpdateTracker* t) {
    RegionFree(&t->changed);
    RegionFree(&t->copied);
}

// The tracker collects the changes of the desktop's frame copy; it needs
// nothing of the buffer itself.
void TrackerInit(Tracker* t, PixelBuffer* /*buffer*/) { SimpleUpdateTrackerInit(t); }

void TrackerFree(Tracker* t) { SimpleUpdateTrackerFree(t); }

void UpdateInfoInit(UpdateInfo* info) {
    RegionInit(&info->copied);
    RegionInit(&info->changed);
}

void UpdateInfoFree(UpdateInfo* info) {
    RegionFree(&info->copied);
    RegionFree(&info->changed);
}

}  // extern "C"
