#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Where a table figure comes from: a benchmark's time per iteration (counter empty) or
// one of its counters.
struct Source {
    std::string benchmark;
    std::string counter;
};

// One row of the table: a figure, the baseline it is read against, and the goal.
struct TableRow {
    std::string what;
    Source figure;
    Source baseline;
    std::string baselineName;
    std::string unit;        // "ms" or "MB"
    double atMost = 0;       // the figure must stay below this; 0: no such goal
    double ratioAtMost = 0;  // figure / baseline must not exceed this; 0: no such goal
};

// Collects the runs and prints one table at the end: figure, baseline, ratio, goal.
// Benchmark times are read in milliseconds; counters hold milliseconds or megabytes.
class RatioReporter final : public benchmark::BenchmarkReporter {
public:
    explicit RatioReporter(std::vector<TableRow> rows) : m_rows(std::move(rows)) {}

    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;
    // True when any benchmark stopped with an error.
    bool anyFailed() const { return m_failed; }

private:
    struct Seen {
        double milliseconds = 0;
        std::map<std::string, double> counters;
        std::string error;
    };
    bool value(const Source &source, double &out, std::string &error) const;

    std::vector<TableRow> m_rows;
    std::map<std::string, Seen> m_seen;
    bool m_failed = false;
};

}  // namespace bench
