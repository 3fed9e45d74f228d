// Series creation against the floor the system allows for the same work: a mkdir(2) loop
// over the same full paths, made beforehand. A mkdirat(2) loop over the names on a
// descriptor of the base, opened once, is measured beside them for what a descriptor would
// save. All three run in the same round on fresh directories, in an order that rotates from
// round to round, and each round gives one ratio per comparison; the run prints min /
// median / max of those ratios with the absolute medians beside them.
// Then naming alone, through Google Benchmark.
//   series_bench [--rounds=N] [--dir=PATH] [Google Benchmark options]
// PATH defaults to /dev/shm: on a tmpfs the disk's scatter does not hide a change of a few
// per cent.

#include "platform/core/Directory.h"
#include "series/Naming.h"
#include "series/Series.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFirst = 0;
constexpr int kLast = 999;
constexpr int kDigits = 3;
constexpr std::string_view kBaseName = "disc";

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

#ifndef _WIN32

// A new empty directory below root for one half of a round, ending with the separator.
std::string FreshDirectory(const std::string& root) {
    std::string pattern = root + "/tallyfold-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a directory in " + root + ": " +
                                 std::strerror(errno));
    }
    return pattern + '/';
}

void Remove(const std::string& dir) {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// Milliseconds for CreateSeries with the platform's directory creation, as the program runs it.
double TimeSeries(const std::string& root, int& failures) {
    series::SeriesRequest request;
    request.BaseDir = FreshDirectory(root);
    request.BaseName = std::string(kBaseName);
    request.First = kFirst;
    request.Last = kLast;
    request.Digits = kDigits;
    const auto start = Clock::now();
    series::CreateSeries(request,
                         {platform::MakeDirectory, [&failures](std::string_view) { ++failures; }});
    const auto stop = Clock::now();
    Remove(request.BaseDir);
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

// Milliseconds for the floor: the full paths made beforehand, one mkdir each.
double TimeFloor(const std::string& root, const std::vector<std::string>& names, int& failures) {
    const std::string dir = FreshDirectory(root);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(dir + name);
    }
    const auto start = Clock::now();
    for (const std::string& path : paths) {
        failures += mkdir(path.c_str(), 0777) == 0 ? 0 : 1;
    }
    const auto stop = Clock::now();
    Remove(dir);
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

// Milliseconds for the names made beforehand, one mkdirat each on a descriptor of the base.
double TimeDescriptor(const std::string& root, const std::vector<std::string>& names,
                      int& failures) {
    const std::string dir = FreshDirectory(root);
    const auto start = Clock::now();
    const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        failures += mkdirat(fd, name.c_str(), 0777) == 0 ? 0 : 1;
    }
    close(fd);
    const auto stop = Clock::now();
    Remove(dir);
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

const char* FileSystemOf(const std::string& dir) {
    struct statfs info = {};
    if (statfs(dir.c_str(), &info) != 0) {
        return "unknown";
    }
    switch (info.f_type) {
    case 0x01021994:
        return "tmpfs";
    case 0xEF53:
        return "ext2/3/4";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    default:
        return "other";
    }
}

struct Ratios {
    double lo, median, hi;
};

Ratios Summary(const std::vector<double>& ratios) {
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    return {*lo, Median(ratios), *hi};
}

int PairedRounds(int rounds, const std::string& root) {
    std::vector<std::string> names;
    for (int n = kFirst; n <= kLast; ++n) {
        names.push_back(series::ComposeDirName(kBaseName, series::FormatNumber(n, kDigits), "", 0));
    }
    int failures = 0;
    // One unrecorded round each warms the caches and the allocator.
    TimeSeries(root, failures);
    TimeFloor(root, names, failures);
    TimeDescriptor(root, names, failures);

    std::vector<double> seriesMs, floorMs, descriptorMs, ratios, descriptorRatios;
    for (int round = 0; round < rounds; ++round) {
        double times[3] = {};
        // Each side goes first, second and third equally often.
        for (int k = 0; k < 3; ++k) {
            const int side = (round + k) % 3;
            times[side] = side == 0   ? TimeSeries(root, failures)
                          : side == 1 ? TimeFloor(root, names, failures)
                                      : TimeDescriptor(root, names, failures);
        }
        seriesMs.push_back(times[0]);
        floorMs.push_back(times[1]);
        descriptorMs.push_back(times[2]);
        ratios.push_back(times[0] / times[1]);
        descriptorRatios.push_back(times[0] / times[2]);
    }
    if (failures != 0) {
        std::fprintf(stderr, "series_bench: %d directories were not created\n", failures);
        return 1;
    }
    std::printf("%d directories a run, %d rounds in %s (%s)\n", kLast - kFirst + 1, rounds,
                root.c_str(), FileSystemOf(root));
    std::printf("median ms: CreateSeries %.3f, mkdir loop %.3f, mkdirat loop %.3f\n",
                Median(seriesMs), Median(floorMs), Median(descriptorMs));
    const Ratios floor = Summary(ratios);
    std::printf("ratio CreateSeries/mkdir per round: min %.3f  median %.3f  max %.3f\n", floor.lo,
                floor.median, floor.hi);
    const Ratios descriptor = Summary(descriptorRatios);
    std::printf("ratio CreateSeries/mkdirat per round: min %.3f  median %.3f  max %.3f\n",
                descriptor.lo, descriptor.median, descriptor.hi);
    std::fflush(stdout);
    return 0;
}

#endif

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
BENCHMARK(BM_Naming)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    int rounds = 501;
    std::string root = "/dev/shm";
    // Our own options first; the rest go to Google Benchmark.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--rounds=")) {
            rounds = std::atoi(argv[i] + 9);
        } else if (arg.starts_with("--dir=")) {
            root = argv[i] + 6;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (rounds < 1) {
        std::fprintf(stderr, "series_bench: --rounds takes a positive number\n");
        return 2;
    }
#ifndef _WIN32
    try {
        if (PairedRounds(rounds, root) != 0) {
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "series_bench: %s\n", error.what());
        return 1;
    }
#endif
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
