// SPDX-License-Identifier: MIT
// The frame of every watched GC operation: with the GC's own tables in
// place, build the area the operation touches before it draws (drawing may
// change its arguments), keep what the GC can reach, draw, then report the
// area as changed. The scope is closed on every way out.
#pragma once
#include "hooks/GCUnwrappers.h"
#include "hooks/HookRegion.h"

// build(area, screen) fills the area; draw() runs the GC's own operation
// and its result is returned.
template <typename Build, typename Draw>
auto watchDrawing(DrawablePtr drawable, GCPtr gc, Build build, Draw draw) {
    GCOpScope scope(drawable, gc);
    HookRegion area(scope.screen());
    build(area, scope.screen());
    area.clipTo(gc);
    return drawThenReport(area, draw);
}
