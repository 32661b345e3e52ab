#include "jucemeridanelib/Preset/PresetTextIArchive.h"

// The library's templates, instantiated for this archive class as the library does for its
// own archives.
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>
#include <boost/archive/impl/text_iarchive_impl.ipp>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace boost {
namespace archive {
template class detail::archive_serializer_map<Meridane::JuceMeridaneLib::PresetTextIArchive>;
template class basic_text_iarchive<Meridane::JuceMeridaneLib::PresetTextIArchive>;
template class text_iarchive_impl<Meridane::JuceMeridaneLib::PresetTextIArchive>;
}  // namespace archive
}  // namespace boost

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Memory grows by at most this much beyond what the stream has delivered.
constexpr std::size_t kTextChunk = 64 * 1024;

}  // namespace

PresetTextIArchive::PresetTextIArchive(std::istream& inStream) : Base(inStream, 0)
{
    init();
}

PresetTextIArchive::~PresetTextIArchive() = default;

void PresetTextIArchive::load(std::string& outText)
{
    std::size_t size = 0;
    Base::load(size);
    outText.clear();
    if (size == 0)
        return;
    is.get();  // the blank between the length and the bytes
    while (outText.size() < size)
    {
        const std::size_t done = outText.size();
        const std::size_t chunk = std::min(kTextChunk, size - done);
        outText.resize(done + chunk);
        is.read(&outText[done], static_cast<std::streamsize>(chunk));
        if (static_cast<std::size_t>(is.gcount()) != chunk)
            throw std::runtime_error(
                "Preset archive: a text of " + std::to_string(size) + " bytes ends after " +
                std::to_string(done + static_cast<std::size_t>(is.gcount())) + " bytes");
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
