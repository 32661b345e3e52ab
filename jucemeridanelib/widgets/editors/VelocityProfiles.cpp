/*
 * Finds, reads, writes and deletes velocity curve files; each call gets its folder or path as an
 * argument and nothing is kept in between. GetFolders works out the two folders and List turns
 * them into entries whose mPath can go to Read. Write and Remove take a folder and a bare name
 * instead, which both pass through IsValidName before a path is built from it. Print makes the
 * text that Write saves, with the same point element that Read looks for. Failures come back as a
 * status or as false with a message.
 */
#include "jucemeridanelib/widgets/editors/VelocityProfiles.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"

#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"

#include <rapidxml/rapidxml_print.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {
namespace VelocityProfiles {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMakerFolder = "Meridane";
constexpr const char* kRootElement = "rootnode";

// The extension is appended as text, so a dot in the name survives: "soft.v2" gives "soft.v2.vel",
// and ListFolder gets "soft.v2" back because stem() cuts only the last extension.
fs::path ProfilePath(const std::string& folder, const std::string& name)
{
    return fs::u8path(folder) / fs::u8path(name + "." + kExtension);
}

// The profiles of one folder by name.
void ListFolder(const std::string& folder, bool user, std::map<std::string, Profile>& profiles)
{
    if (folder.empty())
        return;
    std::error_code error;
    const std::string extension = std::string(".") + kExtension;
    // With the error code a missing or unreadable folder ends the loop instead of throwing. An
    // entry whose type cannot be read is skipped, and the increment that follows resets the error,
    // so the listing goes on.
    for (fs::directory_iterator it(fs::u8path(folder), error), end; !error && it != end;
         it.increment(error))
    {
        if (!it->is_regular_file(error) || it->path().extension().u8string() != extension)
            continue;
        Profile profile{it->path().stem().u8string(), it->path().u8string(), user};
        profiles[profile.mName] = profile;
    }
}

std::string FixedSix(float value)
{
    // The largest float, about 3.4e38, takes 39 digits, a point, six decimals and a sign: 47
    // characters, so the buffer holds any value. to_chars writes no terminating zero, hence the
    // end pointer below.
    char text[64];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof(text), static_cast<double>(value),
                      std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

float Coordinate(const XmlAttribute& attribute)
{
    const float value = ParseStrictReal(AttributeValue(attribute));
    // Infinity and not-a-number are refused here; Read catches the exception and returns
    // kBadNumber with this text.
    if (!std::isfinite(value))
        throw std::invalid_argument("the coordinate is no finite number");
    return value;
}

}  // namespace

Folders GetFolders()
{
    const Resources& resources = *CSingleton<Resources>::GetInstance();
    Folders folders;
    const std::string resourcesFolder = RemoveTrailingSeparators(resources.GetResourcesFolder());
    if (!resourcesFolder.empty())
        folders.mShipped = (fs::u8path(resourcesFolder) / kFolderName).u8string();
    const std::string dataFolder = RemoveTrailingSeparators(resources.GetProgramDataFolder());
    const std::string product = resources.GetProductName();
    // Without a product name the path would land directly in the maker's folder, so mUser stays
    // empty, and Write and Remove refuse an empty folder.
    if (!dataFolder.empty() && !product.empty())
        folders.mUser =
            (fs::u8path(dataFolder) / kMakerFolder / fs::u8path(product) / kFolderName).u8string();
    return folders;
}

std::vector<Profile> List(const Folders& folders)
{
    std::map<std::string, Profile> byName;
    // The order matters: ListFolder overwrites an entry of the same name, so a user's "Soft" read
    // second replaces the shipped one. The map compares bytes, which puts "Z" before "a".
    ListFolder(folders.mShipped, false, byName);
    ListFolder(folders.mUser, true, byName);
    std::vector<Profile> profiles;
    for (auto& [name, profile] : byName)
        profiles.push_back(profile);
    return profiles;
}

ReadStatus Read(const std::string& path, std::vector<juce::Point<float>>& points,
                std::string& error)
{
    points.clear();
    try
    {
        XmlDocument document;
        // rapidxml nodes point into the parsed text, so the buffer must live for as long as the
        // nodes are read.
        std::string buffer;
        const XmlNode* root = LoadXmlRootNode(path, document, buffer);
        if (root == nullptr)
            return ReadStatus::kNoRoot;
        // The points are handed over only once the whole file is good, so every other outcome
        // leaves `points` empty. Only the exception handlers write `error`; the other statuses
        // leave it as it was.
        std::vector<juce::Point<float>> read;
        for (const XmlNode* point =
                 root->first_node(EditorNames::BrowsableVelocityEditor::kProfilePoint);
             point != nullptr;
             point = point->next_sibling(EditorNames::BrowsableVelocityEditor::kProfilePoint))
        {
            const XmlAttribute* x = point->first_attribute("x");
            const XmlAttribute* y = point->first_attribute("y");
            if (x == nullptr || y == nullptr)
                return ReadStatus::kMissingValue;
            const float yValue = Coordinate(*y);
            read.push_back({Coordinate(*x), yValue});
        }
        if (read.empty())
            return ReadStatus::kNoPoint;
        points = std::move(read);
        return ReadStatus::kLoaded;
    }
    catch (const std::exception& exception)
    {
        error = exception.what();
    }
    catch (...)
    {
        error.clear();
    }
    return ReadStatus::kBadNumber;
}

std::string Print(const std::vector<juce::Point<float>>& points)
{
    XmlDocument document;
    // rapidxml stores pointers, so each value is copied into the document's pool; the extra byte
    // is the terminating zero by which its length is found. The attribute names are literals and
    // need no copy.
    const auto attribute = [&document](XmlNode& node, const char* name, const std::string& value) {
        node.append_attribute(
            document.allocate_attribute(name,
                                        document.allocate_string(value.c_str(), value.size() + 1)));
    };
    XmlNode* declaration = document.allocate_node(rapidxml::node_declaration);
    attribute(*declaration, "version", "1.0");
    attribute(*declaration, "encoding", "utf-8");
    document.append_node(declaration);
    XmlNode* root = document.allocate_node(rapidxml::node_element, kRootElement);
    document.append_node(root);
    for (const juce::Point<float>& point : points)
    {
        XmlNode* node = document.allocate_node(rapidxml::node_element,
                                               EditorNames::BrowsableVelocityEditor::kProfilePoint);
        attribute(*node, "x", FixedSix(point.x));
        attribute(*node, "y", FixedSix(point.y));
        root->append_node(node);
    }
    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    return text;
}

bool IsValidName(const std::string& name, std::string& message)
{
    const bool onlyBlanksAndDots =
        name.find_first_not_of(" .") == std::string::npos;  // the empty name too
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        // Through the unsigned cast the bytes of a UTF-8 letter, 0x80 and up, stay above 0x20
        // instead of turning negative where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (onlyBlanksAndDots)
        message = "Please enter a name for this velocity curve";
    else if (control || name.find_first_of("/\\") != std::string::npos ||
             name.find("..") != std::string::npos)
        message = "A velocity curve name cannot hold \"/\", \"\\\", \"..\" or control characters";
    else
        return true;
    return false;
}

bool Write(const std::string& folder, const std::string& name,
           const std::vector<juce::Point<float>>& points, std::string& error)
{
    if (!IsValidName(name, error))
        return false;
    if (folder.empty())
    {
        error = "no folder for the user's velocity curves";
        return false;
    }
    std::error_code made;
    fs::create_directories(fs::u8path(folder), made);
    if (made)
    {
        error = made.message();
        return false;
    }
    const std::string text = Print(points);
    // The second callback returns true only when the stream it is given holds exactly the printed
    // text, so a shortened or altered copy does not pass.
    const SafeWriteResult result = ReplaceFileSafely(
        ProfilePath(folder, name).u8string(), [&text](std::ostream& out) { out << text; },
        [&text](std::istream& in) {
            return std::string(std::istreambuf_iterator<char>(in), {}) == text;
        });
    error = result.mError;
    return result.Succeeded();
}

bool Remove(const std::string& folder, const std::string& name, std::string& error)
{
    if (!IsValidName(name, error))
        return false;
    if (folder.empty())
    {
        error = "no folder for the user's velocity curves";
        return false;
    }
    const fs::path path = ProfilePath(folder, name);
    std::error_code failure;
    // This also turns away a folder of that name, which fs::remove would delete if it were empty.
    if (!fs::is_regular_file(path, failure))
    {
        error = "no user's velocity curve " + path.u8string();
        return false;
    }
    if (!fs::remove(path, failure))
    {
        // remove() returns false without an error code when the file vanished after the test
        // above, hence the fixed text.
        error = failure ? failure.message() : "the file could not be removed";
        return false;
    }
    return true;
}

}  // namespace VelocityProfiles
}  // namespace JuceMeridaneLib
}  // namespace Meridane
