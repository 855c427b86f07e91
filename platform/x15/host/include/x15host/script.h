// SPDX-License-Identifier: MIT
// Scripted scenarios: a small text format, one command per line, run on the
// started host by runScript() and by the program x15host-script, so that a
// demo and a test can share one script. Every command goes through the same
// host API a test would call (and so through the screen, GC, picture and Xv
// members a module wraps).
//
// A line holds words separated by blanks; "a quoted text" is one word (\"
// and \\ inside it); a line starting with '#' is a comment. Numbers are
// decimal and may be negative. Options are written key=value. Names of
// windows and pixmaps are the script's own; "root" is the root window.
//
// Colours: #RRGGBB (the screen's pixel for that colour), 0xNNNN (a pixel
// value as it is), or black, white, red, green, blue, yellow, cyan,
// magenta, gray. Render colours may carry alpha as #AARRGGBB (not
// premultiplied; the runner premultiplies).
//
//   window NAME PARENT X Y W H [border=N] [bg=COLOUR|none|parent] [bd=COLOUR] [backing]
//   map NAME | unmap NAME | raise NAME | lower NAME | destroy NAME
//   move NAME X Y                 keeps the size; contents move along
//   resize NAME X Y W H
//   background NAME COLOUR        shows when the window is next painted
//   border NAME COLOUR
//   clear NAME [X Y W H] [exposures]
//   pixmap NAME W H [depth=D]     | free NAME
//   gc [fg=C] [bg=C] [width=N] [cap=notlast|butt|round|projecting]
//      [join=miter|round|bevel] [rule=evenodd|winding] [arc=chord|pie]
//      [subwindow=clip|include] [exposures=on|off] [clip=none|X,Y,W,H[/X,Y,W,H...]]
//                                 the GC state of the drawing that follows
//   fill D X Y W H ...            spans D X Y W ...        points D [relative] X Y ...
//   line D [relative] X Y X Y ... segments D X1 Y1 X2 Y2 ...
//   rect D X Y W H ...            poly D [relative] X Y X Y X Y ...
//   arc D X Y W H A1 A2 ...       fill-arc D X Y W H A1 A2 ...   (angles in degrees)
//   text D X Y "TEXT"             image-text D X Y "TEXT"
//   image D X Y W H [gradient|checker]
//   copy SRC D SX SY W H DX DY    copy-plane SRC D SX SY W H DX DY PLANE
//   composite OP SRC D SX SY DX DY W H [mask=PIXMAP]
//                                 OP clear, src, over or add; SRC a drawable or a colour
//   glyphs OP COLOUR D X Y "TEXT" the built-in font's glyphs, pen at X Y
//   cursor X Y                    cursor-shape arrow | block W H | none
//   xv-put ADAPTOR WINDOW X Y W H [image=yuy2|yv12|i420|rv16] [port=N]
//   xv-stop ADAPTOR [port=N] [exit]
//   mode WxH                      a resolution change; the GCs are made anew after it
//   step [N] [MS]                 N passes of the main loop, each waiting MS
//   snapshot FILE                 the screen as PNG, in the output folder
//   expect X Y COLOUR             the screen pixel must be that colour
#pragma once
#include <functional>
#include <string>

#include "xsrv.h"

namespace x15host {

struct ScriptOptions {
    std::string outputDir = ".";  // where snapshots go
    // Called after each command that ran (line number, the command word);
    // returning false stops the script there, as a success.
    std::function<bool(int line, const std::string& command)> afterCommand;
};

struct ScriptResult {
    bool ok = true;
    int line = 0;       // of the failing command
    std::string error;  // what failed
    int commands = 0;   // commands run
};

ScriptResult runScript(const std::string& text, const ScriptOptions& options = {});
ScriptResult runScriptFile(const std::string& path, const ScriptOptions& options = {});

// What the scripts run since start() named, null when nothing has the name.
WindowPtr scriptWindow(const std::string& name);
DrawablePtr scriptDrawable(const std::string& name);

}  // namespace x15host
