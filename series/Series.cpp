#include "series/Series.h"

#include "series/Naming.h"

namespace series {

void CreateSeries(const SeriesRequest& request, const SeriesOps& ops) {
    if (request.BaseName.empty()) {
        return;
    }
    if (request.Last < request.First) {
        return;
    }
    // Fixed once, in a wider type so that First and Last may sit at the ends of int32.
    const std::int64_t first = request.First;
    const std::int64_t count = std::int64_t{request.Last} - first + 1;

    for (std::int64_t i = 0; i < count; ++i) {
        const auto number = static_cast<std::int32_t>(first + i);
        const NumberText text = FormatNumber(number, request.Digits);
        const std::string path =
            request.BaseDir +
            ComposeDirName(request.BaseName, text, request.Extension, request.Placement);
        if (!ops.MakeDirectory(path)) {
            ops.ShowError(kCannotCreateDirectory);
        }
    }
}

} // namespace series
