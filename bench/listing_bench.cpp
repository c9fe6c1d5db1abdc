// Listing a folder of 100,000 files (a quarter of them *.txt) against the
// floor: reading the names and sorting them, nothing else. Prints the ratio.
#include "big_folder.h"
#include "filter.h"
#include "listing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

void floor_read_and_sort(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(read_and_sort(big_folder()).data());
}

void list_filter_sort(benchmark::State &state)
{
    comdlg::Filter text{"Text Files (*.txt)", {"*.txt"}};
    for (auto _ : state) {
        comdlg::Listing listing = comdlg::list_folder(big_folder(), {&text, false, {}});
        benchmark::DoNotOptimize(listing.shown.data());
        if (listing.size() != 25000)
            state.SkipWithError("wrong number of entries");
    }
}

BENCHMARK(floor_read_and_sort)->Unit(benchmark::kMillisecond);
BENCHMARK(list_filter_sort)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration, to print the ratio at the end.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(OO_None) {}

    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    big_folder(); // made before any timing
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double floor = reporter.times["floor_read_and_sort"], listing = reporter.times["list_filter_sort"];
    if (floor > 0)
        std::printf("list, filter and sort / floor: %.2f (goal: at most 1.50)\n", listing / floor);
    benchmark::Shutdown();
    return 0;
}
