#include "series/Series.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using series::CreateSeries;
using series::SeriesRequest;
using Events = std::vector<std::string>;

constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();

// Records every call in order; creation fails for the paths in `failing`.
class Recorder {
public:
    std::set<std::string> failing;
    Events events;
    std::size_t limit = 5000; // a run that loops past this is broken

    series::SeriesOps Ops() {
        return {
            [this](const std::string& path) {
                if (events.size() >= limit) {
                    throw std::runtime_error("run did not stop");
                }
                events.push_back("mkdir " + path);
                return failing.count(path) == 0;
            },
            [this](std::string_view message) { events.push_back("box " + std::string(message)); }};
    }

    std::size_t Count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& e : events) {
            n += e.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }
};

const std::string kBox = "box Cannot create directory.";

SeriesRequest Request(std::string baseDir, std::string name, std::string ext, std::int32_t first,
                      std::int32_t last, std::int32_t digits, std::int32_t placement = 0) {
    SeriesRequest r;
    r.BaseDir = std::move(baseDir);
    r.BaseName = std::move(name);
    r.Extension = std::move(ext);
    r.First = first;
    r.Last = last;
    r.Digits = digits;
    r.Placement = placement;
    return r;
}

// One or more runs against one recorder: the calls they make, in order. A run that has
// nothing to do makes none.
struct RunCase {
    const char* name;
    std::vector<SeriesRequest> requests;
    std::set<std::string> failing;
    Events events;
};

class CreateSeriesRuns : public testing::TestWithParam<RunCase> {};

TEST_P(CreateSeriesRuns, CallsInOrder) {
    Recorder rec;
    rec.failing = GetParam().failing;
    rec.limit = 10; // more than any case makes
    for (const SeriesRequest& request : GetParam().requests) {
        CreateSeries(request, rec.Ops());
    }
    EXPECT_EQ(rec.events, GetParam().events);
}

const RunCase kRunCases[] = {
    {"TypicalRunCreatesInOrderWithoutBoxes",
     {Request("C:\\Data\\", "disc", "", 1, 3, 2)},
     {},
     {"mkdir C:\\Data\\disc01", "mkdir C:\\Data\\disc02", "mkdir C:\\Data\\disc03"}},
    {"OneBoxRightAfterEachFailureAndTheRunGoesOn",
     {Request("/b/", "disc", "", 1, 5, 2)},
     {"/b/disc02", "/b/disc04"},
     {"mkdir /b/disc01", "mkdir /b/disc02", kBox, "mkdir /b/disc03", "mkdir /b/disc04", kBox,
      "mkdir /b/disc05"}},
    {"EveryNumberFailingGivesOneBoxEach",
     {Request("", "x", "", 1, 3, 1)},
     {"x1", "x2", "x3"},
     {"mkdir x1", kBox, "mkdir x2", kBox, "mkdir x3", kBox}},
    {"PathIsBaseDirAndNameWithNothingInserted",
     {Request("base", "disc", "mp3", 7, 7, 3), Request("", "disc", "", 8, 8, 1, 1)},
     {},
     {"mkdir basedisc007.mp3", "mkdir disc.8"}},
    {"NameOfBlanksIsNotEmpty",
     {Request("/b/", "  ", "", 1, 2, 1)},
     {},
     {"mkdir /b/  1", "mkdir /b/  2"}},
    {"FirstEqualToLastMakesOne", {Request("/b/", "d", "", 42, 42, 3)}, {}, {"mkdir /b/d042"}},
    {"NoOverflowAtTheEndsOfInt32",
     {Request("", "m", "", kMax - 1, kMax, 1), Request("", "m", "", kMin, kMin + 2, 1),
      Request("", "m", "", kMax, kMax, 3)},
     {},
     {"mkdir m214", "mkdir m214", "mkdir m-21", "mkdir m-21", "mkdir m-21", "mkdir m214"}},
    {"EmptyName", {Request("/b/", "", "", 1, 3, 2)}, {}, {}},
    {"EmptyNameWithExtension", {Request("/b/", "", "ext", 0, 999, 3, 1)}, {}, {}},
    {"EmptyNameEmptyBaseDir", {Request("", "", "", 5, 5, 1)}, {}, {}},
    {"LastBelowFirst", {Request("/b/", "disc", "", 5, 4, 1)}, {}, {}},
    {"LastFarBelowFirst", {Request("/b/", "disc", "", 999, 0, 3)}, {}, {}},
    {"LastBelowFirstAtInt32Ends", {Request("/b/", "disc", "", kMax, kMin, 1)}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, CreateSeriesRuns, testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CreateSeries, WholeRangeMakesAThousandInAscendingOrder) {
    for (const std::int32_t digits : {1, 3}) {
        Recorder rec;
        CreateSeries(Request("", "n", "", 0, 999, digits), rec.Ops());
        ASSERT_EQ(rec.events.size(), 1000u);
        for (int n = 0; n <= 999; ++n) {
            std::string number = std::to_string(n);
            if (digits == 3) {
                number.insert(0, 3 - number.size(), '0');
            }
            ASSERT_EQ(rec.events[n], "mkdir n" + number) << "digits " << digits;
        }
    }
}

TEST(CreateSeries, CountIsFixedBeforeTheLoop) {
    SeriesRequest request = Request("", "c", "", 1, 3, 1);
    Recorder rec;
    series::SeriesOps ops = rec.Ops();
    const auto create = ops.MakeDirectory;
    // A caller that changed the bounds mid-run must not change the count.
    ops.MakeDirectory = [&](const std::string& path) {
        request.First = 100;
        request.Last = 1;
        return create(path);
    };
    CreateSeries(request, ops);
    EXPECT_EQ(rec.events, (Events{"mkdir c1", "mkdir c2", "mkdir c3"}));
}

} // namespace
