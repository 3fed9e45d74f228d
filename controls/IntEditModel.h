#pragma once
// The integer edit's value and commits, kept apart from any window so that a plain
// object holding a text can stand in for the edit.

#include "platform/core/Keys.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace controls {

// What the model needs of the edit it is bound to.
class IntEditView {
public:
    virtual std::string GetText() const = 0;
    // Leaves the edit untouched (caret and selection included) when the text is unchanged.
    virtual void SetText(std::string_view text) = 0;
    virtual void Invalidate() = 0;

protected:
    ~IntEditView() = default;
};

class IntEditModel {
public:
    // Sets the defaults directly (no writers) and writes the text "0".
    explicit IntEditModel(IntEditView& edit);
    IntEditModel(const IntEditModel&) = delete;
    IntEditModel& operator=(const IntEditModel&) = delete;

    std::int32_t Max() const { return max_; }
    std::int32_t Min() const { return min_; }
    std::int32_t Position() const { return position_; }
    std::int32_t PageSize() const { return pageSize_; }
    std::int32_t LineSize() const { return lineSize_; }
    bool DigitsTyped() const { return digitsTyped_; }

    void SetMax(std::int32_t value);
    void SetMin(std::int32_t value);
    void SetPosition(std::int32_t value);
    void SetLineSize(std::int32_t value);
    void SetPageSize(std::int32_t value);

    // Called at every step-key commit that completes.
    std::function<void()> OnChange;

    // Step keys commit; digit keys mark the text as typed; anything else is ignored.
    // May raise platform::EConvertError, in which case Position is as before the key.
    void EditKeyDown(platform::Word key);
    void EditKeyUp(platform::Word key);
    // The exit commit; on platform::EConvertError nothing has changed.
    void EditExit();

    // The value a text stands for, or the current Position when it is not a number.
    std::int32_t TextToPosition(std::string_view text) const;

private:
    // Whether a new Position raises OnChange: a step key's does; the exit commit's and
    // SetPosition's do not.
    enum class Notify { Change, Quiet };

    // Every change of Position goes through here: held between Min and Max, written to the
    // edit, repainted, and announced as the policy says.
    void Commit(std::int64_t value, Notify notify);
    void StepCommit(std::int64_t stepped);
    // The value a text stands for, or fallback when it is not a number.
    std::int32_t ValueOf(std::string_view text, std::int32_t fallback) const;

    IntEditView& edit_;
    std::int32_t max_;
    std::int32_t min_;
    std::int32_t position_;
    std::int32_t pageSize_;
    std::int32_t lineSize_;
    bool digitsTyped_;
};

} // namespace controls
