#pragma once
// How the preset archive writes and reads its vectors and maps. The text is the library's
// collection form (class information of the collection class on first use, the element
// count, the item version, then the elements; a map element is a pair object of its own
// class holding key and value), but reading never trusts the count: elements are read one by
// one and appended, so a corrupt count fails at the end of the input instead of reserving
// memory for it. Each collection type has one wrapper class, so the class information in the
// text follows the collection types exactly as the library's own serializers would.
//
// Internal to the preset model (PresetArchive.cpp).

#include <boost/archive/basic_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace ArchiveDetail {

// The wrappers always name the non-const collection type (one class per collection type);
// writing goes through SavedVector and SavedMap, which never modify what they wrap.
template <class Vector>
struct ArchivedVector
{
    Vector& items;
};

template <class Map>
struct ArchivedMap
{
    Map& items;
};

template <class Vector>
const ArchivedVector<Vector> SavedVector(const Vector& inItems)
{
    return ArchivedVector<Vector>{const_cast<Vector&>(inItems)};
}

template <class Map>
const ArchivedMap<Map> SavedMap(const Map& inItems)
{
    return ArchivedMap<Map>{const_cast<Map&>(inItems)};
}

// One map element: the pair object of the archive.
template <class Map>
struct ArchivedMapEntry
{
    std::string& key;
    typename Map::mapped_type& value;
};

// Elements that are themselves collections go through their wrapper; others as they are.
template <class Archive, class T>
void SaveElement(Archive& ioArchive, const T& inItem)
{
    ioArchive << inItem;
}
template <class Archive, class T>
void SaveElement(Archive& ioArchive, const std::vector<T>& inItems)
{
    ioArchive << SavedVector(inItems);
}
template <class Archive, class T>
void LoadElement(Archive& ioArchive, T& outItem)
{
    ioArchive >> outItem;
}
template <class Archive, class T>
void LoadElement(Archive& ioArchive, std::vector<T>& outItems)
{
    ArchivedVector<std::vector<T>> wrapper{outItems};
    ioArchive >> wrapper;
}

// The item version written after the count: the element class's version.
template <class Element>
boost::serialization::item_version_type ItemVersionOf()
{
    return boost::serialization::item_version_type(boost::serialization::version<Element>::value);
}
template <class Archive>
bool HasItemVersion(const Archive& inArchive)
{
    return boost::archive::library_version_type(3) < inArchive.get_library_version();
}

template <class Archive, class Vector>
void save(Archive& ioArchive, const ArchivedVector<Vector>& inVector, const unsigned int)
{
    const boost::serialization::collection_size_type count(inVector.items.size());
    ioArchive << count;
    ioArchive << ItemVersionOf<typename Vector::value_type>();
    for (const auto& item : inVector.items)
        SaveElement(ioArchive, item);
}

template <class Archive, class Vector>
void load(Archive& ioArchive, ArchivedVector<Vector>& outVector, const unsigned int)
{
    boost::serialization::collection_size_type count;
    ioArchive >> count;
    boost::serialization::item_version_type itemVersion(0);
    if (HasItemVersion(ioArchive))
        ioArchive >> itemVersion;
    outVector.items.clear();
    for (std::size_t i = 0; i < std::as_const(count); ++i)
    {
        typename Vector::value_type item;
        LoadElement(ioArchive, item);
        outVector.items.push_back(std::move(item));
    }
}

template <class Archive, class Vector>
void serialize(Archive& ioArchive, ArchivedVector<Vector>& ioVector, const unsigned int inVersion)
{
    boost::serialization::split_free(ioArchive, ioVector, inVersion);
}

template <class Archive, class Map>
void save(Archive& ioArchive, const ArchivedMap<Map>& inMap, const unsigned int)
{
    const boost::serialization::collection_size_type count(inMap.items.size());
    ioArchive << count;
    ioArchive << ItemVersionOf<ArchivedMapEntry<Map>>();
    for (auto& item : inMap.items)
    {
        const ArchivedMapEntry<Map> entry{const_cast<std::string&>(item.first), item.second};
        ioArchive << entry;
    }
}

template <class Archive, class Map>
void load(Archive& ioArchive, ArchivedMap<Map>& outMap, const unsigned int)
{
    boost::serialization::collection_size_type count;
    ioArchive >> count;
    boost::serialization::item_version_type itemVersion(0);
    if (HasItemVersion(ioArchive))
        ioArchive >> itemVersion;
    outMap.items.clear();
    for (std::size_t i = 0; i < std::as_const(count); ++i)
    {
        std::string key;
        typename Map::mapped_type value{};
        ArchivedMapEntry<Map> entry{key, value};
        ioArchive >> entry;
        // Elements were written in order; a repeated name keeps its first value.
        outMap.items.emplace_hint(outMap.items.end(), std::move(key), std::move(value));
    }
}

template <class Archive, class Map>
void serialize(Archive& ioArchive, ArchivedMap<Map>& ioMap, const unsigned int inVersion)
{
    boost::serialization::split_free(ioArchive, ioMap, inVersion);
}

template <class Archive, class Map>
void serialize(Archive& ioArchive, ArchivedMapEntry<Map>& ioEntry, const unsigned int)
{
    ioArchive& ioEntry.key;
    ioArchive& ioEntry.value;
}

}  // namespace ArchiveDetail
}  // namespace JuceMeridaneLib
}  // namespace Meridane

// None of the preset archive's objects is ever written through a pointer: never tracked.
namespace boost {
namespace serialization {

template <class Vector>
struct tracking_level<Meridane::JuceMeridaneLib::ArchiveDetail::ArchivedVector<Vector>>
{
    typedef mpl::integral_c_tag tag;
    typedef mpl::int_<track_never> type;
    BOOST_STATIC_CONSTANT(int, value = tracking_level::type::value);
};

template <class Map>
struct tracking_level<Meridane::JuceMeridaneLib::ArchiveDetail::ArchivedMap<Map>>
{
    typedef mpl::integral_c_tag tag;
    typedef mpl::int_<track_never> type;
    BOOST_STATIC_CONSTANT(int, value = tracking_level::type::value);
};

template <class Map>
struct tracking_level<Meridane::JuceMeridaneLib::ArchiveDetail::ArchivedMapEntry<Map>>
{
    typedef mpl::integral_c_tag tag;
    typedef mpl::int_<track_never> type;
    BOOST_STATIC_CONSTANT(int, value = tracking_level::type::value);
};

}  // namespace serialization
}  // namespace boost
