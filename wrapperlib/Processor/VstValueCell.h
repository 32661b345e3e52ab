#pragma once
// VstValueCell: one VST value of the processor's parameter store, with the count of the writes
// that set it, in one atomic word. What the engine reports of a parameter is stored only over
// the very write that the engine had taken when it was read (ReplaceIfUnchanged): a state, a
// preset, a host change or a program change written meanwhile changes the word, and the report
// is dropped. A write the engine was not given ("ignoreonload" values of states and presets)
// is marked: the engine's own value does not answer it.
//
// Threads: Write from the message thread and the audio thread, Read and ReplaceIfUnchanged from
// any thread. Lock-free, no allocation.

#include <atomic>
#include <cstdint>
#include <cstring>

namespace Meridane {
namespace WrapperLib {

class VstValueCell
{
public:
    using Word = uint64_t;

    static float ValueOf(Word inWord)
    {
        const auto bits = static_cast<uint32_t>(inWord);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // The count of writes (it wraps; only its changes matter).
    static uint32_t SerialOf(Word inWord)
    {
        return static_cast<uint32_t>(inWord >> 32) & ~kStoredOnlyFlag;
    }
    static bool IsStoredOnly(Word inWord)
    {
        return (static_cast<uint32_t>(inWord >> 32) & kStoredOnlyFlag) != 0;
    }

    Word Load() const { return mWord.load(std::memory_order_acquire); }
    float Read() const { return ValueOf(Load()); }

    // A value set (by anything but the engine's report).
    void Write(float inValue, bool inStoredOnly = false)
    {
        const Word old = mWord.load(std::memory_order_relaxed);
        const uint32_t serial = (SerialOf(old) + 1) & ~kStoredOnlyFlag;
        mWord.store(Make(inValue, serial | (inStoredOnly ? kStoredOnlyFlag : 0u)),
                    std::memory_order_release);
    }
    // A value set, stored only while the cell still holds inSeen (counted as a write). False
    // when something was written since inSeen was read.
    bool WriteIfUnchanged(Word inSeen, float inValue, bool inStoredOnly)
    {
        const uint32_t serial = (SerialOf(inSeen) + 1) & ~kStoredOnlyFlag;
        Word expected = inSeen;
        return mWord.compare_exchange_strong(expected,
                                             Make(inValue,
                                                  serial | (inStoredOnly ? kStoredOnlyFlag : 0u)),
                                             std::memory_order_acq_rel);
    }
    // A first value (no write counted).
    void Reset(float inValue) { mWord.store(Make(inValue, 0), std::memory_order_release); }

    // The engine's value, stored only while the cell still holds inSeen; the count of writes is
    // kept. False when something was written since inSeen was read.
    bool ReplaceIfUnchanged(Word inSeen, float inValue)
    {
        Word expected = inSeen;
        return mWord.compare_exchange_strong(expected, Make(inValue, SerialOf(inSeen)),
                                             std::memory_order_acq_rel);
    }

private:
    static constexpr uint32_t kStoredOnlyFlag = 0x80000000u;

    static Word Make(float inValue, uint32_t inHigh)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &inValue, sizeof(bits));
        return (static_cast<Word>(inHigh) << 32) | bits;
    }

    std::atomic<Word> mWord{0};
};

}  // namespace WrapperLib
}  // namespace Meridane
