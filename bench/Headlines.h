// SPDX-License-Identifier: MIT
// The headline figures of a benchmark run: the console table as Google
// Benchmark prints it, and from its runs one "name: value" line per figure.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>

namespace bench {

// Prints the table and keeps, per benchmark (function and arguments), its
// median run, or its only run when there are no repetitions.
class HeadlineReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override;

    // One "name: value" line per headline figure whose benchmark ran.
    void writeHeadlines(std::ostream& out) const;

private:
    std::map<std::string, Run> kept_;
};

}  // namespace bench
