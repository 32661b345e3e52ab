#pragma once
// Helpers of the preset archive tests: fixture files, archive text of a record, and the
// library version that archives written by this build carry.

#include "jucemeridanelib/Preset/PresetData.h"

#include <boost/archive/basic_archive.hpp>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace TarnixTest {

inline std::string ReadPresetFixture(const std::string& name)
{
    std::ifstream file(std::string(TARNIX_SOURCE_DIR) + "/tests/jucemeridanelib/Preset/fixtures/" +
                           name,
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string ArchiveText(const Meridane::JuceMeridaneLib::PresetData& data)
{
    std::ostringstream out;
    Meridane::JuceMeridaneLib::PresetData::SaveToStream(out, data);
    return out.str();
}

inline Meridane::JuceMeridaneLib::PresetData ReadArchiveText(const std::string& text)
{
    std::istringstream in(text);
    Meridane::JuceMeridaneLib::PresetData data;
    Meridane::JuceMeridaneLib::PresetData::LoadFromStream(data, in);
    return data;
}

// "22 serialization::archive <this library's version>"
inline std::string CurrentArchiveHeader()
{
    const boost::archive::library_version_type version = boost::archive::BOOST_ARCHIVE_VERSION();
    return "22 serialization::archive " + std::to_string(static_cast<unsigned>(version));
}

}  // namespace TarnixTest
