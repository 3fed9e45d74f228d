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
    Commit(value, Notify::Quiet);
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
    return ValueOf(text, position_);
}

std::int32_t IntEditModel::ValueOf(std::string_view text, std::int32_t fallback) const {
    return CountsAsNumber(text) ? platform::StrToInt(text) : fallback;
}

void IntEditModel::Commit(std::int64_t value, Notify notify) {
    position_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, min_, max_));
    edit_.SetText(platform::IntToStr(position_));
    edit_.Invalidate();
    if (notify == Notify::Change && OnChange)
        OnChange();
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
    // Digits typed since the last commit win over the step; a text that is no number
    // leaves the step. On a conversion error nothing has changed.
    std::int64_t value = stepped;
    if (digitsTyped_)
        value = ValueOf(edit_.GetText(), Saturate(stepped));
    Commit(value, Notify::Change);
    digitsTyped_ = false;
}

void IntEditModel::EditExit() {
    // Always rewritten, so that a held value outside a new range comes back into it.
    Commit(TextToPosition(edit_.GetText()), Notify::Quiet);
}

} // namespace controls
