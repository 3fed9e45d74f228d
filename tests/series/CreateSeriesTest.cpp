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

TEST(CreateSeries, TypicalRunCreatesInOrderWithoutBoxes) {
    Recorder rec;
    CreateSeries(Request("C:\\Data\\", "disc", "", 1, 3, 2), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir C:\\Data\\disc01", "mkdir C:\\Data\\disc02",
                                  "mkdir C:\\Data\\disc03"}));
}

TEST(CreateSeries, OneBoxRightAfterEachFailureAndTheRunGoesOn) {
    Recorder rec;
    rec.failing = {"/b/disc02", "/b/disc04"};
    CreateSeries(Request("/b/", "disc", "", 1, 5, 2), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir /b/disc01", "mkdir /b/disc02", kBox, "mkdir /b/disc03",
                                  "mkdir /b/disc04", kBox, "mkdir /b/disc05"}));
}

TEST(CreateSeries, EveryNumberFailingGivesOneBoxEach) {
    Recorder rec;
    rec.failing = {"x1", "x2", "x3"};
    CreateSeries(Request("", "x", "", 1, 3, 1), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir x1", kBox, "mkdir x2", kBox, "mkdir x3", kBox}));
}

TEST(CreateSeries, PathIsBaseDirAndNameWithNothingInserted) {
    Recorder rec;
    CreateSeries(Request("base", "disc", "mp3", 7, 7, 3), rec.Ops());
    CreateSeries(Request("", "disc", "", 8, 8, 1, 1), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir basedisc007.mp3", "mkdir disc.8"}));
}

struct NothingCase {
    const char* name;
    SeriesRequest request;
};

class CreateSeriesDoesNothing : public testing::TestWithParam<NothingCase> {};

TEST_P(CreateSeriesDoesNothing, NoCreationNoBox) {
    Recorder rec;
    CreateSeries(GetParam().request, rec.Ops());
    EXPECT_TRUE(rec.events.empty());
}

const NothingCase kNothingCases[] = {
    {"EmptyName", Request("/b/", "", "", 1, 3, 2)},
    {"EmptyNameWithExtension", Request("/b/", "", "ext", 0, 999, 3, 1)},
    {"EmptyNameEmptyBaseDir", Request("", "", "", 5, 5, 1)},
    {"LastBelowFirst", Request("/b/", "disc", "", 5, 4, 1)},
    {"LastFarBelowFirst", Request("/b/", "disc", "", 999, 0, 3)},
    {"LastBelowFirstAtInt32Ends", Request("/b/", "disc", "", kMax, kMin, 1)},
};

INSTANTIATE_TEST_SUITE_P(Table, CreateSeriesDoesNothing, testing::ValuesIn(kNothingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CreateSeries, NameOfBlanksIsNotEmpty) {
    Recorder rec;
    CreateSeries(Request("/b/", "  ", "", 1, 2, 1), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir /b/  1", "mkdir /b/  2"}));
}

TEST(CreateSeries, FirstEqualToLastMakesOne) {
    Recorder rec;
    CreateSeries(Request("/b/", "d", "", 42, 42, 3), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir /b/d042"}));
}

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

TEST(CreateSeries, NoOverflowAtTheEndsOfInt32) {
    Recorder rec;
    rec.limit = 10;
    CreateSeries(Request("", "m", "", kMax - 1, kMax, 1), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir m214", "mkdir m214"}));

    rec.events.clear();
    CreateSeries(Request("", "m", "", kMin, kMin + 2, 1), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir m-21", "mkdir m-21", "mkdir m-21"}));

    rec.events.clear();
    CreateSeries(Request("", "m", "", kMax, kMax, 3), rec.Ops());
    EXPECT_EQ(rec.events, (Events{"mkdir m214"}));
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
