#include "controls/IntEditModel.h"

#include "platform/core/Convert.h"

#include <algorithm>
#include <limits>

namespace controls {

namespace vk = platform::vk;

namespace {

bool CountsAsNumber(std::string_view text) {
    if (text.empty())
        return false;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.front() != '-' && !isDigit(text.front()))
        return false;
    return std::all_of(text.begin() + 1, text.end(), isDigit);
}

// A step past the ends of the 32-bit range stops at the end.
std::int32_t Saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

IntEditModel::IntEditModel(IntEditView& edit)
    : edit_(edit), max_(10), min_(0), position_(0), pageSize_(5), lineSize_(1),
      digitsTyped_(false) {
    edit_.SetText(platform::IntToStr(position_));
}

void IntEditModel::SetMax(std::int32_t value) {
    if (value == max_)
        return;
    max_ = value < min_ ? min_ : value;
    edit_.Invalidate();
}

void IntEditModel::SetMin(std::int32_t value) {
    if (value == min_)
        return;
    min_ = value > max_ ? max_ : value;
    edit_.Invalidate();
}

void IntEditModel::SetPosition(std::int32_t value) {
    // Compared before the clamp: writing back a held out-of-range value changes nothing.
    if (value == position_)
        return;
    position_ = value < min_ ? min_ : value > max_ ? max_ : value;
    edit_.SetText(platform::IntToStr(position_));
    edit_.Invalidate();
}

void IntEditModel::SetLineSize(std::int32_t value) {
    if (value == lineSize_)
        return;
    lineSize_ = value;
    edit_.Invalidate();
}

void IntEditModel::SetPageSize(std::int32_t value) {
    if (value == pageSize_)
        return;
    pageSize_ = value;
    edit_.Invalidate();
}

std::int32_t IntEditModel::TextToPosition(std::string_view text) const {
    if (!CountsAsNumber(text))
        return position_;
    return platform::StrToInt(text);
}

void IntEditModel::EditKeyDown(platform::Word key) {
    const std::int64_t position = position_;
    switch (key) {
    case vk::Prior:
        StepCommit(position + pageSize_);
        break;
    case vk::Next:
        StepCommit(position - pageSize_);
        break;
    case vk::End:
        StepCommit(min_);
        break;
    case vk::Home:
        StepCommit(max_);
        break;
    case vk::Up:
        StepCommit(position + lineSize_);
        break;
    case vk::Down:
        StepCommit(position - lineSize_);
        break;
    default:
        if (vk::IsDigit(key))
            digitsTyped_ = true;
        break;
    }
}

void IntEditModel::EditKeyUp(platform::Word) {}

void IntEditModel::StepCommit(std::int64_t stepped) {
    const std::int32_t before = position_;
    position_ = Saturate(stepped);
    if (digitsTyped_) {
        try {
            position_ = TextToPosition(edit_.GetText());
        } catch (...) {
            // The rest of the program reads Position as lying within range.
            position_ = before;
            throw;
        }
    }
    if (position_ > max_)
        position_ = max_;
    else if (position_ < min_)
        position_ = min_;
    edit_.Invalidate();
    edit_.SetText(platform::IntToStr(position_));
    if (OnChange)
        OnChange();
    digitsTyped_ = false;
}

void IntEditModel::EditExit() {
    // Clamped before SetPosition, which leaves a held value alone even outside the range:
    // after a new bound, the commit must still end within it.
    SetPosition(std::clamp(TextToPosition(edit_.GetText()), min_, max_));
    edit_.SetText(platform::IntToStr(position_));
    edit_.Invalidate();
}

} // namespace controls
