// Converting and assigning a million texts to an integer field and to a text field, each
// against its plain counterpart in the same run (strtol; a string copy). The ratios printed at
// the end say whether the conversions could ever matter next to what any program must do.
#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/system/codepage.h"

namespace {

constexpr std::size_t kTexts = 1'000'000;

// The same texts for every run: whole numbers of one to seven digits, both signs.
const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        v.reserve(kTexts);
        std::uint32_t x = 12345;
        for (std::size_t i = 0; i < kTexts; ++i) {
            x = x * 1103515245u + 12345u;
            v.push_back(std::to_string(static_cast<std::int32_t>(x % 2'000'001) - 1'000'000));
        }
        return v;
    }();
    return all;
}

// One record in insert, held in memory: what an assignment goes through without the file.
class OneRecord : public tf::TDataSet {
public:
    explicit OneRecord(std::unique_ptr<tf::TField> field)
        : TDataSet(nullptr), field_(std::move(field)) {
        setName("ADOQuery1");
        open();
        insert();
    }
    ~OneRecord() override { close(); }

protected:
    void internalOpen() override { addField(std::move(field_), "ab", false); }
    void internalClose() override {}
    std::size_t internalRecordCount() const override { return 0; }
    tf::DbValueView internalValue(std::size_t, std::size_t) const override { return {}; }
    bool internalCanModify() const override { return true; }
    std::optional<std::size_t> internalPost(const tf::PendingRecord&) override { return 0; }
    void internalDelete(std::size_t) override {}

private:
    std::unique_ptr<tf::TField> field_;
};

void PlainStrtol(benchmark::State& state) {
    for (auto _ : state) {
        long sum = 0;
        for (const std::string& t : texts())
            sum += std::strtol(t.c_str(), nullptr, 10);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTexts));
}

void PlainStringCopy(benchmark::State& state) {
    std::string slot;
    for (auto _ : state) {
        for (const std::string& t : texts()) {
            slot = t;
            benchmark::DoNotOptimize(slot.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTexts));
}

// Through the update command's road (a variant) or the grid's (text).
template <bool kAsVariant>
void Assign(benchmark::State& state, std::unique_ptr<tf::TField> made) {
    OneRecord record(std::move(made));
    tf::TField& field = record.field(0);
    for (auto _ : state) {
        for (const std::string& t : texts()) {
            if constexpr (kAsVariant)
                field.setValue(tf::Variant(t));
            else
                field.setText(t);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTexts));
}

void IntegerFieldVariant(benchmark::State& s) {
    Assign<true>(s, std::make_unique<tf::TIntegerField>());
}
void IntegerFieldText(benchmark::State& s) {
    Assign<false>(s, std::make_unique<tf::TIntegerField>());
}
void WideStringFieldVariant(benchmark::State& s) {
    Assign<true>(s, std::make_unique<tf::TWideStringField>(50));
}
void WideStringFieldText(benchmark::State& s) {
    Assign<false>(s, std::make_unique<tf::TWideStringField>(50));
}
void StringFieldVariant(benchmark::State& s) {
    Assign<true>(s, std::make_unique<tf::TStringField>(50));
}

BENCHMARK(PlainStrtol)->Unit(benchmark::kMillisecond);
BENCHMARK(IntegerFieldVariant)->Unit(benchmark::kMillisecond);
BENCHMARK(IntegerFieldText)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainStringCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(WideStringFieldVariant)->Unit(benchmark::kMillisecond);
BENCHMARK(WideStringFieldText)->Unit(benchmark::kMillisecond);
BENCHMARK(StringFieldVariant)->Unit(benchmark::kMillisecond);

// Shows each run as usual and keeps its CPU time per text for the ratios: other work on the
// machine stretches the wall-clock time, not the CPU time of this one thread.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perText[r.benchmark_name()] = r.GetAdjustedCPUTime() / static_cast<double>(kTexts);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perText;  // in the reporter's time unit
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    tf::codepage::initFromLocale();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* field, const char* plain) {
        auto f = reporter.perText.find(field);
        auto p = reporter.perText.find(plain);
        if (f != reporter.perText.end() && p != reporter.perText.end() && p->second > 0)
            std::printf("%-24s %6.1f x %s\n", field, f->second / p->second, plain);
    };
    std::printf("\nTime per text against the plain operation (locale %s):\n",
                std::setlocale(LC_NUMERIC, nullptr));
    ratio("IntegerFieldVariant", "PlainStrtol");
    ratio("IntegerFieldText", "PlainStrtol");
    ratio("WideStringFieldVariant", "PlainStringCopy");
    ratio("WideStringFieldText", "PlainStringCopy");
    ratio("StringFieldVariant", "PlainStringCopy");
    benchmark::Shutdown();
    return 0;
}
