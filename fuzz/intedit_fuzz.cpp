// The integer-edit model driven by a stream of keys, edited texts, writer calls and exits.

#include "controls/IntEditModel.h"
#include "platform/core/Convert.h"
#include "platform/core/Keys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

namespace {

namespace vk = platform::vk;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return size_ == 0; }
    std::uint8_t Byte() {
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return *data_++;
    }
    // Mostly small values and the ends of the range, where the arithmetic gets interesting.
    std::int32_t Int() {
        constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
        const std::uint8_t mode = Byte();
        switch (mode % 4) {
        case 0:
            return static_cast<std::int32_t>(Byte()) - 128;
        case 1: {
            const std::int32_t ends[] = {lo, lo + 1, hi - 1, hi, 0, -1, 999, 1000};
            return ends[Byte() % 8];
        }
        default: {
            std::uint32_t raw = 0;
            for (int i = 0; i < 4; ++i) {
                raw = (raw << 8) | Byte();
            }
            std::int32_t value;
            std::memcpy(&value, &raw, sizeof value);
            return value;
        }
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

class FakeEdit : public controls::IntEditView {
public:
    std::string text;
    std::string GetText() const override { return text; }
    void SetText(std::string_view t) override { text = std::string(t); }
    void Invalidate() override {}
};

// Texts near the conversion's edges, and raw bytes.
std::string AnyText(Input& in) {
    static const char* const samples[] = {
        "-",          "-0",          "007",         "",    "+5",          " 5", "12a", "2147483647",
        "2147483648", "-2147483648", "-2147483649", "--1", "99999999999", "0",  "-5",  "abc"};
    const std::uint8_t pick = in.Byte();
    if (pick < 128) {
        return samples[pick % 16];
    }
    std::string text;
    const std::size_t length = in.Byte() % 24;
    static const char alphabet[] = "0123456789-+ a";
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t c = in.Byte();
        text += c < 200 ? alphabet[c % (sizeof alphabet - 1)] : static_cast<char>(c);
    }
    return text;
}

platform::Word AnyKey(Input& in) {
    static const platform::Word keys[] = {
        vk::Prior, vk::Next,   vk::End,    vk::Home,    vk::Up,      vk::Down, vk::Left,
        vk::Right, vk::Digit0, vk::Digit9, vk::Numpad0, vk::Numpad9, vk::Back, vk::Delete};
    const std::uint8_t pick = in.Byte();
    if (pick < 200) {
        return keys[pick % std::size(keys)];
    }
    return static_cast<platform::Word>(in.Byte() | (in.Byte() << 8));
}

bool IsStepKey(platform::Word key) {
    return (key >= vk::Prior && key <= vk::Home) || key == vk::Up || key == vk::Down;
}

bool IsDigitKey(platform::Word key) {
    return (key >= vk::Digit0 && key <= vk::Digit9) || (key >= vk::Numpad0 && key <= vk::Numpad9);
}

struct Snapshot {
    std::int32_t max, min, position, lineSize, pageSize;
    bool digitsTyped;
    std::string text;

    Snapshot(const controls::IntEditModel& m, const FakeEdit& e)
        : max(m.Max()), min(m.Min()), position(m.Position()), lineSize(m.LineSize()),
          pageSize(m.PageSize()), digitsTyped(m.DigitsTyped()), text(e.text) {}
    bool operator==(const Snapshot&) const = default;
};

bool Committed(const controls::IntEditModel& m, const FakeEdit& e) {
    return e.text == platform::IntToStr(m.Position());
}

bool InRange(const controls::IntEditModel& m) {
    return m.Min() <= m.Position() && m.Position() <= m.Max();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    FakeEdit edit;
    controls::IntEditModel model(edit);
    int changes = 0;
    model.OnChange = [&changes] { ++changes; };
    Check(Committed(model, edit) && InRange(model));

    for (int step = 0; step < 256 && !in.empty(); ++step) {
        const Snapshot before(model, edit);
        const int changesBefore = changes;
        const std::uint8_t op = in.Byte() % 10;
        try {
            switch (op) {
            case 0:
            case 1: { // a key goes down
                const platform::Word key = AnyKey(in);
                model.EditKeyDown(key);
                if (IsStepKey(key)) {
                    Check(InRange(model) && Committed(model, edit));
                    Check(changes == changesBefore + 1 && !model.DigitsTyped());
                } else {
                    Check(changes == changesBefore);
                    Check(model.DigitsTyped() == (before.digitsTyped || IsDigitKey(key)));
                    Check(model.Position() == before.position && edit.text == before.text);
                }
                break;
            }
            case 2: // a digit typed into the edit
                model.EditKeyDown(vk::Digit(in.Byte() % 10));
                edit.text += static_cast<char>('0' + in.Byte() % 10);
                Check(model.DigitsTyped());
                break;
            case 3: // the user edits, deletes or pastes
                edit.text = AnyText(in);
                break;
            case 4: {
                model.EditExit();
                Check(Committed(model, edit) && changes == changesBefore);
                Check(model.DigitsTyped() == before.digitsTyped);
                Check(InRange(model));
                break;
            }
            case 5:
                model.SetMax(in.Int());
                break;
            case 6:
                model.SetMin(in.Int());
                break;
            case 7: {
                const std::int32_t value = in.Int();
                model.SetPosition(value);
                if (value != before.position) {
                    Check(InRange(model) && Committed(model, edit));
                } else {
                    Check(Snapshot(model, edit) == before);
                }
                break;
            }
            case 8:
                model.SetLineSize(in.Int());
                break;
            default:
                model.SetPageSize(in.Int());
                break;
            }
        } catch (const platform::EConvertError&) {
            // Only a commit raises, and it leaves everything as before.
            Check(op <= 1 || op == 4);
            Check(Snapshot(model, edit) == before && changes == changesBefore);
        }
        Check(model.Min() <= model.Max());
        if (op >= 5) {
            Check(changes == changesBefore && model.DigitsTyped() == before.digitsTyped);
        }
    }
    return 0;
}
