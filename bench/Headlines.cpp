// SPDX-License-Identifier: MIT
#include "Headlines.h"

#include <cstdio>

namespace bench {
namespace {

// Where a headline figure comes from: a counter of a benchmark function
// (with its arguments),
// or, without a counter, its time per iteration in the given unit.
struct Headline {
    const char* name;
    const char* benchmark;  // function name, "/" and arguments when it has any
    const char* counter;
    double secondsPerUnit;  // for a time figure
    const char* format;
};

constexpr Headline kHeadlines[] = {
    {"full_frame_vs_memcpy", "FullFrameUpdate", "vs_memcpy", 0, "%.3f"},
    {"usb2_fill_ratio", "FullFrameStream/13", "fill", 0, "%.4f"},
    {"small_update_us", "SmallUpdate", nullptr, 1e-6, "%.2f"},
    {"cursor_move_us", "CursorMove", nullptr, 1e-6, "%.2f"},
    {"mode_set_ms", "ModeSet", nullptr, 1e-3, "%.1f"},
};

bool isKept(const benchmark::BenchmarkReporter::Run& run) {
    if (run.error_occurred) return false;
    if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate) return run.aggregate_name == "median";
    return run.repetitions <= 1;
}

// The benchmark function with its arguments, if any: "Name" or "Name/13".
std::string keyOf(const benchmark::BenchmarkReporter::Run& run) {
    const benchmark::BenchmarkName& n = run.run_name;
    return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
}

}  // namespace

void HeadlineReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
        if (isKept(run)) kept_[keyOf(run)] = run;
}

void HeadlineReporter::writeHeadlines(std::ostream& out) const {
    for (const Headline& h : kHeadlines) {
        const auto it = kept_.find(h.benchmark);
        if (it == kept_.end()) continue;
        const Run& run = it->second;
        double value;
        if (h.counter) {
            const auto c = run.counters.find(h.counter);
            if (c == run.counters.end()) continue;
            value = c->second.value;
        } else {
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            value = seconds / h.secondsPerUnit;
        }
        char text[64];
        std::snprintf(text, sizeof text, h.format, value);
        out << h.name << ": " << text << "\n";
    }
}

}  // namespace bench
