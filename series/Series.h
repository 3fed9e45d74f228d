#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace series {

// The inputs of one run, filled from the window right before it starts.
struct SeriesRequest {
    std::string BaseDir;   // empty, or ends with the path separator
    std::string BaseName;  // an empty name ends the run at once
    std::string Extension; // may be empty
    std::int32_t First = 0;
    std::int32_t Last = 0;
    std::int32_t Digits = 1;
    std::int32_t Placement = 0; // 0: number follows the name, 1: follows the extension
};

// The run's only ways out to the system, so that it runs against a fake under test.
struct SeriesOps {
    // Creates the one directory named by the path's last component; true when it did.
    std::function<bool(const std::string& path)> MakeDirectory;
    // Shows the modal error box with this text and returns once it has been dismissed.
    std::function<void(std::string_view message)> ShowError;
};

inline constexpr std::string_view kCannotCreateDirectory = "Cannot create directory.";

void CreateSeries(const SeriesRequest& request, const SeriesOps& ops);

} // namespace series
