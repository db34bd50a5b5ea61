#pragma once
// The console table of a benchmark run, followed by the ratios of the run's figures: each one
// the real time of one benchmark over another's, found by the start of their names.

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string over;   // the measured benchmark's name, or its start
        std::string under;  // the baseline's
        std::string label;
        double goal;
    };
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& r : ratios_) {
            const double over = time(r.over);
            const double under = time(r.under);
            if (over > 0 && under > 0)
                std::printf("%s: %.3f (goal <= %.1f)\n", r.label.c_str(), over / under, r.goal);
        }
    }

private:
    double time(const std::string& start) const {
        for (const auto& [name, t] : times_)
            if (name.rfind(start, 0) == 0)
                return t;
        return 0;
    }

    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
};

}  // namespace bench
