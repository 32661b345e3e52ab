#pragma once
// The value of one parameter, as it travels between host, controller, widgets, presets,
// processor messages and engine: either one 32-bit float or a block of bytes.
//
// - A float lives inline (never allocates); its size is 4.
// - A data value owns its block (a byte array); its size is the block's size. Two values never
//   share a block: copies duplicate the bytes.
// - A new value is the float 0.0.
//
// Set() is the store rule for values that already have their storage (the processor's table
// of internal values): it writes in place, never allocates and never grows a block, so it may
// run on the audio thread (only its error logs allocate). Everything else may allocate and
// belongs to the message thread. A ParamValue has no lock: a float value is loaded and stored
// whole (GetFloat, SetFloat, Set), so one thread may read the float of a float value while
// another writes it; data blocks and kind changes belong to one thread at a time.
//
// Kind mismatches are not exceptions: they are logged in category "internal" at level error
// and give a neutral result (see each operation).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Meridane {
namespace WrapperLib {

class ParamValue
{
public:
    // The kind codes, the same as the engine's parameter description uses.
    static constexpr int32_t kType_Data = 0;
    static constexpr int32_t kType_Float = 1;

    ParamValue();
    ParamValue(const ParamValue& inOther);
    ParamValue(ParamValue&& inOther) noexcept;
    virtual ~ParamValue();

    // Float source: becomes that float (block freed, size 4). Data source: becomes a copy of
    // its bytes, in a block of its own of the same size.
    ParamValue& operator=(const ParamValue& inOther);
    ParamValue& operator=(ParamValue&& inOther) noexcept;

    // Same kind and same content: equal floats, or equal sizes and bytes.
    bool operator==(const ParamValue& inOther) const;
    bool operator!=(const ParamValue& inOther) const { return !(*this == inOther); }

    int32_t GetType() const { return mType; }
    bool IsFloat() const { return mType == kType_Float; }

    // The block's size for a data value, 4 for a float.
    uint64_t GetDataSize() const { return mDataByteSize; }

    // The float of a float value; a data value logs "type is wrong" and gives 0.0.
    float GetFloat() const;

    // Becomes a float: block freed, size 4.
    void SetFloat(float inValue);

    // Becomes a data value with a new zeroed block of inSize bytes, filled from inData when it
    // is not null. A negative size is refused with an error log and leaves the value as it was.
    void SetData(const void* inData, int32_t inSize);

    // Data value: its block and size. Float value: the address of the inline float and 4.
    void GetData(const void*& outData, int32_t& outSize) const;

    // The store rule, writing into the existing storage:
    // - null inData: false, nothing changes, nothing logged;
    // - kType_Float: exactly 4 bytes become the float value (a data value turns into a float);
    //   any other size logs "datasize should be 4" and gives false, the value unchanged;
    // - kType_Data: the bytes are copied to the start of the existing block and the rest of
    //   the block is zeroed; no block, or more bytes than the block holds, logs and gives
    //   false with the value unchanged. The block never grows;
    // - any other type: logs the current kind and gives false.
    bool Set(const void* inData, int inType, std::size_t inDataSize);

private:
    void ReleaseBlock();
    // Float kind and size 4, the block freed; nothing is written when it is a float already.
    void BecomeFloat();

    // Inline storage; a float value occupies its first 4 bytes.
    alignas(8) unsigned char mValue[8] = {};
    std::unique_ptr<unsigned char[]> mData;
    uint64_t mDataByteSize = 4;
    int32_t mType = kType_Float;
};

// The float held by the 4 bytes GetData gives for a float value (or a 4-byte data value), read
// whole: for a reader on another thread than the one that writes the value.
float LoadFloatBytes(const void* inData);

}  // namespace WrapperLib
}  // namespace Meridane
