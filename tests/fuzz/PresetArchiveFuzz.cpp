// Feeds arbitrary bytes to the preset archive reader. Every input must either read or throw a
// std::exception, and a failed read must leave the target record as it was. Whatever reads
// must have a readable head with the same identity, and must write and read back to exactly
// the same record (floats bit for bit).

#include "jucemeridanelib/Preset/PresetData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::JuceMeridaneLib::PresetDataFactoryModified;
using Meridane::JuceMeridaneLib::PresetDataId;

namespace {

// Swallows log lines: printing one per rejected input would dominate the run.
class NullBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

PresetData Sentinel()
{
    PresetData data;
    data.id.name = "sentinel";
    data.values["sentinel"] = 0.25f;
    data.slotChildLists.resize(1);
    return data;
}

bool SameValuesBitwise(const PresetData& a, const PresetData& b)
{
    if (a.values.size() != b.values.size())
        return false;
    for (auto i = a.values.begin(), j = b.values.begin(); i != a.values.end(); ++i, ++j)
        if (i->first != j->first || std::memcmp(&i->second, &j->second, sizeof(float)) != 0)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static NullBuffer silent;
    std::cout.rdbuf(&silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    {
        PresetDataFactoryModified mark;
        mark.favorite = true;
        std::istringstream in(input);
        try
        {
            mark.LoadFromStream(in);
        }
        catch (const std::exception&)
        {
            if (!mark.favorite)
                std::abort();
        }
    }

    PresetData read = Sentinel();
    {
        std::istringstream in(input);
        try
        {
            PresetData::LoadFromStream(read, in);
        }
        catch (const std::exception&)
        {
            if (!(read == Sentinel()) || !SameValuesBitwise(read, Sentinel()))
                std::abort();
            return 0;
        }
    }

    PresetDataId head;
    std::istringstream headIn(input);
    PresetData::LoadIdFromStream(head, headIn);  // throws (and so fails the run) if unreadable
    if (head != read.id)
        std::abort();

    std::ostringstream out;
    PresetData::SaveToStream(out, read);
    std::istringstream again(out.str());
    PresetData copy;
    PresetData::LoadFromStream(copy, again);
    if (!(copy == read) || !SameValuesBitwise(copy, read))
        std::abort();
    return 0;
}
