// SPDX-License-Identifier: MIT
// The tracker of changed and copied areas between two updates.
#pragma once
#include "region/Region.h"

struct PixelBuffer;

// An update taken from a tracker; owns its two regions.
struct UpdateInfo {
    Region changed;
    Region copied;
    Point copyDelta;
};

struct SimpleUpdateTracker {
    Region changed;    // pixels that changed
    Region copied;     // pixels copied from elsewhere (destination coordinates)
    Point copyDelta;   // offset from copy source to copy destination
    bool copyEnabled;  // false: a copy is recorded as a change of its destination
    void (*addChanged)(SimpleUpdateTracker* self, const Region* region);
    void (*addCopied)(SimpleUpdateTracker* self, const Region* dest, const Point* delta);
    bool (*isEmpty)(const SimpleUpdateTracker* self);
    void (*getUpdate)(SimpleUpdateTracker* self, UpdateInfo* out, Region clip);
    void (*clear)(SimpleUpdateTracker* self);
};

// The update server's tracker, used only through its SimpleUpdateTracker.
struct Tracker : SimpleUpdateTracker {};

extern "C" {
void SimpleUpdateTrackerInit(SimpleUpdateTracker* t);
void SimpleUpdateTrackerInitA(SimpleUpdateTracker* t, bool copyEnabled);
void SimpleUpdateTrackerFree(SimpleUpdateTracker* t);
void TrackerInit(Tracker* t, PixelBuffer* buffer);
void TrackerFree(Tracker* t);
void UpdateInfoInit(UpdateInfo* info);
void UpdateInfoFree(UpdateInfo* info);
}
