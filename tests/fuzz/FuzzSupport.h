#pragma once
// Helpers shared by the libFuzzer targets.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace TarnixFuzz {

// Swallows what is written to it: a log line per rejected input would dominate the run.
class NullBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Points standard output (where the log writes) at a NullBuffer for the rest of the process.
inline void SilenceStandardOutput()
{
    static NullBuffer silent;
    std::cout.rdbuf(&silent);
}

// Reads an input front to back; past its end every read gives zeros, so every byte string is a
// complete program of operations.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool Empty() const { return mPosition >= mSize; }
    size_t Remaining() const { return mSize - mPosition; }

    uint8_t Byte() { return mPosition < mSize ? mData[mPosition++] : 0; }
    uint16_t U16()
    {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }
    // Four bytes taken as they are: any float, infinities and NaNs included.
    float Float()
    {
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }
    // Copies up to `count` bytes into `out` and returns how many were left to copy.
    size_t Take(void* out, size_t count)
    {
        const size_t available = count < Remaining() ? count : Remaining();
        if (available > 0)
            std::memcpy(out, mData + mPosition, available);
        mPosition += available;
        return available;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

}  // namespace TarnixFuzz
