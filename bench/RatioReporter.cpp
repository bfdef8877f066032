/*
 * Gathers benchmark results by name and prints them as one table. The library calls ReportRuns as
 * results come in, which fills m_seen, and Finalize at the end, which looks up the figure and
 * baseline of each row there. The table goes to standard output, while the context line and the
 * error messages go to standard error.
 */
#include "RatioReporter.h"

#include <cstdio>

namespace bench {

namespace {

// Smaller values get more decimals: 250.4 is shown as 250, 12.346 as 12.35 and 0.5 as 0.5000.
std::string figureText(double value, const std::string &unit) {
    char text[64];
    if (value >= 100) {
        std::snprintf(text, sizeof text, "%.0f %s", value, unit.c_str());
    } else if (value >= 1) {
        std::snprintf(text, sizeof text, "%.2f %s", value, unit.c_str());
    } else {
        std::snprintf(text, sizeof text, "%.4f %s", value, unit.c_str());
    }
    return text;
}

// Joins the goals that are set: a limit of 16 ms and a ratio of 1.5 give "< 16 ms, <= 1.5x". A row
// with neither gives "-".
std::string goalText(const TableRow &row) {
    std::string goal;
    char text[64];
    if (row.atMost > 0) {
        std::snprintf(text, sizeof text, "< %g %s", row.atMost, row.unit.c_str());
        goal = text;
    }
    if (row.ratioAtMost > 0) {
        std::snprintf(text, sizeof text, "<= %gx", row.ratioAtMost);
        goal += goal.empty() ? text : std::string(", ") + text;
    }
    return goal.empty() ? "-" : goal;
}

}  // namespace

bool RatioReporter::ReportContext(const Context &context) {
    std::fprintf(stderr, "bench: %d cpus at %.0f MHz\n", context.cpu_info.num_cpus,
                 context.cpu_info.cycles_per_second / 1e6);
    return true;
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
    for (const Run &run : runs) {
        // Aggregates such as mean and median are skipped, as they would overwrite the measured run
        // under the same name.
        if (run.run_type != Run::RT_Iteration) {
            continue;
        }
        // The function name leaves out suffixes such as the fixed iteration count, so a table
        // source needs only the registered name. With repetitions the last figures win, but a
        // recorded error stays.
        Seen &seen = m_seen[run.run_name.function_name];
        if (run.error_occurred) {
            seen.error = run.error_message;
            m_failed = true;
            std::fprintf(stderr, "bench: %s failed: %s\n", run.benchmark_name().c_str(),
                         run.error_message.c_str());
            continue;
        }
        // The adjusted time is in the run's own unit. Dividing by the multiplier gives seconds, so
        // 250 in milliseconds becomes 0.25 s and then 250 ms again.
        seen.milliseconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        for (const auto &[name, counter] : run.counters) {
            seen.counters[name] = counter.value;
        }
    }
}

bool RatioReporter::value(const Source &source, double &out, std::string &error) const {
    const auto it = m_seen.find(source.benchmark);
    if (it == m_seen.end()) {
        // Finalize compares against this exact text to drop filtered rows, so the two must change
        // together.
        error = "not run";
        return false;
    }
    if (!it->second.error.empty()) {
        error = "failed";
        return false;
    }
    if (source.counter.empty()) {
        out = it->second.milliseconds;
        return true;
    }
    const auto counter = it->second.counters.find(source.counter);
    if (counter == it->second.counters.end()) {
        error = "no " + source.counter;
        return false;
    }
    out = counter->second;
    return true;
}

void RatioReporter::Finalize() {
    std::printf("%-44s %12s  %-34s %8s  %-18s %s\n", "benchmark", "figure", "baseline", "ratio",
                "goal", "");
    for (const TableRow &row : m_rows) {
        double figure = 0;
        double baseline = 0;
        std::string figureError;
        std::string baselineError;
        const bool haveFigure = value(row.figure, figure, figureError);
        const bool haveBaseline = value(row.baseline, baseline, baselineError);
        if (!haveFigure && figureError == "not run") {
            continue;  // filtered out
        }
        const std::string figureShown = haveFigure ? figureText(figure, row.unit) : figureError;
        const std::string baselineShown =
            row.baselineName + " " +
            (haveBaseline ? figureText(baseline, row.unit) : baselineError);
        std::string ratioShown = "-";
        double ratio = 0;
        if (haveFigure && haveBaseline && baseline > 0) {
            ratio = figure / baseline;
            char text[32];
            std::snprintf(text, sizeof text, "%.2fx", ratio);
            ratioShown = text;
        }
        std::string verdict;
        if (haveFigure && (row.atMost > 0 || row.ratioAtMost > 0)) {
            const bool underLimit = row.atMost <= 0 || figure < row.atMost;
            // Without a usable baseline the ratio stays 0, and a ratio goal then counts as missed.
            // The unrounded ratio is tested, so 1.504 is shown as 1.50x yet misses a goal of 1.5.
            // A missed goal does not set m_failed.
            const bool underRatio = row.ratioAtMost <= 0 || (ratio > 0 && ratio <= row.ratioAtMost);
            verdict = underLimit && underRatio ? "met" : "missed";
        }
        std::printf("%-44s %12s  %-34s %8s  %-18s %s\n", row.what.c_str(), figureShown.c_str(),
                    baselineShown.c_str(), ratioShown.c_str(), goalText(row).c_str(),
                    verdict.c_str());
    }
    std::fflush(stdout);
}

}  // namespace bench
