// SPDX-License-Identifier: MIT
// The benchmark driver: runs the update path's benchmarks, prints their
// table and then one "name: value" line per headline figure.
//
//   ravix_bench [--headlines-out=FILE] [Google Benchmark flags]
//
// Unless told otherwise every benchmark is repeated 5 times, the
// repetitions of all benchmarks interleaved in random order, and only the
// mean, median, standard deviation and coefficient of variation are shown;
// the headline figures are the medians. With --headlines-out the headline
// lines go to FILE instead of the end of the output.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "BenchMirror.h"
#include "Headlines.h"

int main(int argc, char** argv) {
    std::string headlinesOut;
    std::vector<char*> args{argv[0]};
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), {repetitions, interleaving, aggregatesOnly});
    constexpr char kHeadlinesOut[] = "--headlines-out=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kHeadlinesOut, sizeof kHeadlinesOut - 1) == 0)
            headlinesOut = argv[i] + sizeof kHeadlinesOut - 1;
        else
            args.push_back(argv[i]);  // later flags win over the defaults above
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    bench::Mirror::get();  // built before the first measurement
    // Colour only on a terminal; counters stand after each row's times.
    bench::HeadlineReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                           : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (headlinesOut.empty()) {
        reporter.writeHeadlines(std::cout);
        return 0;
    }
    std::ofstream out(headlinesOut);
    reporter.writeHeadlines(out);
    return out ? 0 : 1;
}
