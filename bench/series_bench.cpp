// Series creation against a plain mkdir loop over the same names, and naming alone.
// The run ends with the ratio series/raw of the median times.

#include "platform/core/Directory.h"
#include "series/Naming.h"
#include "series/Series.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX // a build may define it already
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kFirst = 0;
constexpr int kLast = 999;
constexpr int kDigits = 3;
const std::string kBaseName = "disc";

// A new empty directory for one repetition, below TMPDIR (or the system's temp directory).
std::string FreshDirectory() {
#ifdef _WIN32
    static unsigned serial = 0;
    for (;;) {
        const fs::path candidate = fs::temp_directory_path() /
                                   ("tallyfold-bench-" + std::to_string(GetCurrentProcessId()) +
                                    "-" + std::to_string(++serial));
        if (fs::create_directory(candidate)) {
            return candidate.string() + '\\';
        }
    }
#else
    std::string pattern = (fs::temp_directory_path() / "tallyfold-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    return pattern + '/';
#endif
}

void Remove(const std::string& dir) {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

std::vector<std::string> SeriesNames() {
    std::vector<std::string> names;
    for (int n = kFirst; n <= kLast; ++n) {
        names.push_back(series::ComposeDirName(kBaseName, series::FormatNumber(n, kDigits), "", 0));
    }
    return names;
}

void BM_CreateSeries(benchmark::State& state) {
    int failures = 0;
    const series::SeriesOps ops{platform::MakeDirectory,
                                [&failures](std::string_view) { ++failures; }};
    for (auto _ : state) {
        state.PauseTiming();
        series::SeriesRequest request;
        request.BaseDir = FreshDirectory();
        request.BaseName = kBaseName;
        request.First = kFirst;
        request.Last = kLast;
        request.Digits = kDigits;
        state.ResumeTiming();

        series::CreateSeries(request, ops);

        state.PauseTiming();
        Remove(request.BaseDir);
        state.ResumeTiming();
    }
    if (failures != 0) {
        state.SkipWithError("some directories were not created");
    }
    state.SetItemsProcessed(state.iterations() * (kLast - kFirst + 1));
}

void BM_RawMkdir(benchmark::State& state) {
    const std::vector<std::string> names = SeriesNames();
    std::vector<std::string> paths(names.size());
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = FreshDirectory();
        for (std::size_t i = 0; i < names.size(); ++i) {
            paths[i] = dir + names[i];
        }
        state.ResumeTiming();

        for (const std::string& path : paths) {
#ifdef _WIN32
            failures += CreateDirectoryA(path.c_str(), nullptr) != 0 ? 0 : 1;
#else
            failures += mkdir(path.c_str(), 0777) == 0 ? 0 : 1;
#endif
        }

        state.PauseTiming();
        Remove(dir);
        state.ResumeTiming();
    }
    if (failures != 0) {
        state.SkipWithError("some directories were not created");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}

void BM_Naming(benchmark::State& state) {
    for (auto _ : state) {
        for (int n = 0; n <= 999; ++n) {
            std::string name =
                series::ComposeDirName(kBaseName, series::FormatNumber(n, kDigits), "", 0);
            benchmark::DoNotOptimize(name.data());
        }
    }
    // Seconds per name, shown in the counters column.
    state.counters["per_name"] = benchmark::Counter(
        1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_CreateSeries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawMkdir)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Naming)->Unit(benchmark::kMicrosecond);

// Keeps the real time of every single repetition, to compare the two creation loops.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> times;

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void PrintSummary(const std::string& label, const std::vector<double>& values) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    std::printf("%-16s min %8.3f  median %8.3f  max %8.3f ms  (%zu runs)\n", label.c_str(), *lo,
                Median(values), *hi, values.size());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto series = reporter.times.find("BM_CreateSeries");
    const auto raw = reporter.times.find("BM_RawMkdir");
    if (series != reporter.times.end() && raw != reporter.times.end()) {
        std::printf("\n1000 directories per run\n");
        PrintSummary("CreateSeries", series->second);
        PrintSummary("raw mkdir loop", raw->second);
        std::printf("ratio series/raw of the medians: %.3f (target <= 1.05)\n",
                    Median(series->second) / Median(raw->second));
    }
    return 0;
}
