#pragma once
// The text archive reader of the preset archives: Boost.Serialization's text input archive
// with one change. The library's own reader sizes a text from the length in front of it
// before reading a byte, so a corrupt length ("9999999999 x") would allocate and zero that
// much memory. This reader grows the text only as far as the stream really delivers bytes and
// raises an error when the stream ends first. Everything else (header check, numbers, class
// information) is the library's.
//
// Internal to the preset model (PresetArchive.cpp); one archive per read, on one thread.

#include <boost/archive/text_iarchive.hpp>

#include <istream>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class PresetTextIArchive : public boost::archive::text_iarchive_impl<PresetTextIArchive>
{
    using Base = boost::archive::text_iarchive_impl<PresetTextIArchive>;

public:
    // Reads and checks the archive header ("serialization::archive", library version not above
    // the library's own).
    explicit PresetTextIArchive(std::istream& inStream);
    ~PresetTextIArchive() override;

    // Primitive readers, called by the library for every token.
    using Base::load;
    void load(std::string& outText);
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
