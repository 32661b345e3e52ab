/*
 * Moves two stores of named float values between memory and one XML file. The setters change
 * memory only; nothing reaches the disk until Save, which renders both stores to a single text and
 * replaces the file only if its content differs. The parameter list is a vector, which keeps its
 * order, paired with a map from name to position, so the two have to change together. Exceptions
 * inside Load and Save are logged and turned into a false result.
 */
#include "wrapperlib/Preferences/Preferences.h"

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"
#include "wrapperlib/Constants/PrefFileNames.h"
#include "wrapperlib/Log/LocatedLog.h"

#include <rapidxml/rapidxml_print.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

constexpr const char* kLoadFunction = "Meridane::WrapperLib::Preferences::Load";
constexpr const char* kSaveFunction = "Meridane::WrapperLib::Preferences::Save";

constexpr const char* kRootElement = "rootnode";
constexpr const char* kParamElement = "param";
constexpr const char* kGuiElement = "gui";
constexpr const char* kNameAttribute = "name";
constexpr const char* kValueAttribute = "value";

// Below the user's data folder: the vendor's folder, then one folder per product.
constexpr const char* kVendorFolder = "Meridane";

// As the C format "%f" prints it (six decimals), whatever the process's locale.
std::string ValueText(float inValue)
{
    // The largest float has 39 digits before the point, so sign, point and six decimals bring the
    // text to 47 characters at most and the buffer cannot run out. Small values lose detail:
    // 0.0000004 becomes "0.000000".
    char text[64];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof(text), static_cast<double>(inValue),
                      std::chars_format::fixed, 6);
    return std::string(text, written.ptr);
}

// Accepts a single path component only. The name becomes a folder below the vendor's folder, and a
// separator or ".." would lead out of it.
bool IsPlainName(const std::string& inName)
{
    return !inName.empty() && inName != "." && inName != ".." &&
           inName.find_first_of("/\\") == std::string::npos;
}

// True means the caller must drop the value, which has then been logged. Load and both setters
// pass through here before they store anything, so DocumentText meets finite numbers only.
bool RefuseNotFinite(const char* inStore, const std::string& inName, float inValue)
{
    if (std::isfinite(inValue))
        return false;
    Logger().Log(kLogGui, CLog::kWarning, "preference ", inStore, " \"", inName, "\" = ", inValue,
                 " is not a number: ignored");
    return true;
}

std::string DocumentText(const std::vector<Preferences::ParamEntry>& inParams,
                         const std::map<std::string, float>& inGuiValues)
{
    // On the heap: the document's memory pool is large, and GCC's flow analysis of the pool
    // on the stack reports fields as maybe uninitialised that the pool sets.
    const auto owned = std::make_unique<XmlDocument>();
    XmlDocument& document = *owned;
    XmlNode* declaration = document.allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document.allocate_attribute("version", "1.0"));
    declaration->append_attribute(document.allocate_attribute("encoding", "utf-8"));
    document.append_node(declaration);
    XmlNode* root = document.allocate_node(rapidxml::node_element, kRootElement);
    document.append_node(root);

    auto append = [&](const char* inElement, const std::string& inName, float inValue) {
        XmlNode* node = document.allocate_node(rapidxml::node_element, inElement);
        // RapidXML keeps pointers and does not copy text, so name and value are copied into the
        // document's pool; the value string below ends with each call, before the document is
        // printed. The extra character is the terminating zero, which RapidXML needs to measure a
        // string given without a size.
        node->append_attribute(document.allocate_attribute(
            kNameAttribute, document.allocate_string(inName.c_str(), inName.size() + 1)));
        const std::string value = ValueText(inValue);
        node->append_attribute(
            document.allocate_attribute(kValueAttribute,
                                        document.allocate_string(value.c_str(), value.size() + 1)));
        root->append_node(node);
    };
    for (const Preferences::ParamEntry& entry : inParams)
        append(kParamElement, entry.mName, entry.mValue);
    // The map iterates in name order, so equal stores give equal text whatever the order of the
    // SetValue calls. Save's comparison with the existing file depends on that.
    for (const auto& [name, value] : inGuiValues)
        append(kGuiElement, name, value);

    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    return text;
}

}  // namespace

Preferences::Preferences(std::string inFilePath) : mFilePath(std::move(inFilePath)) {}

bool Preferences::Load()
{
    // The list and its index are cleared together, because the index holds positions in the list.
    mParams.clear();
    mParamIndex.clear();
    mGuiValues.clear();
    try
    {
        XmlDocument document;
        // RapidXML nodes point into the text they were parsed from, so the buffer has to live as
        // long as the nodes are read.
        std::string buffer;
        XmlNode* root = mFilePath.empty() ? nullptr : LoadXmlRootNode(mFilePath, document, buffer);
        if (root == nullptr)
        {
            // No file yet is a first start, not an error.
            std::error_code error;
            // The error_code form returns false instead of throwing, so a path that cannot be
            // examined is logged at info level, like a missing file.
            const bool exists = !mFilePath.empty() && std::filesystem::exists(mFilePath, error);
            MERIDANE_LOG_LOCATED(kLogGui, exists ? CLog::kError : CLog::kInfo, kLoadFunction,
                                 " Error on opening preferences XML file : ", mFilePath);
            return false;
        }
        for (const XmlNode* node = root->first_node(); node != nullptr; node = node->next_sibling())
        {
            if (node->type() != rapidxml::node_element)
                continue;
            const XmlAttribute* name = node->first_attribute(kNameAttribute);
            // A missing attribute has to leave the loop by an exception, as both pointers are
            // dereferenced below. The check comes before the element's kind is tested, so an
            // element of another kind that lacks either attribute also ends the read.
            CheckRequiredAttribute(name, __FILE__, __LINE__, kNameAttribute);
            const XmlAttribute* value = node->first_attribute(kValueAttribute);
            CheckRequiredAttribute(value, __FILE__, __LINE__, kValueAttribute);
            const std::string element(node->name(), node->name_size());
            const std::string key = AttributeValue(*name);
            const float number = ParseLenientReal(AttributeValue(*value));
            if (element == kParamElement)
            {
                if (!RefuseNotFinite(kParamElement, key, number))
                {
                    // The size before push_back is the new entry's position. emplace leaves an
                    // existing name alone: for A, B, A the index maps A to 0 while the list holds
                    // three entries, so a later SetParamValue changes the first A and the last one
                    // is saved unchanged.
                    mParamIndex.emplace(key, mParams.size());
                    mParams.push_back({key, number});
                }
            }
            else if (element == kGuiElement)
            {
                // Unlike the parameter list, the map holds one value per name, so the last of
                // several equal names wins.
                if (!RefuseNotFinite(kGuiElement, key, number))
                    mGuiValues[key] = number;
            }
        }
        return true;
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogGui, CLog::kError, "[XML] Error on parse preferences file ", mFilePath,
                     " : ", exception.what());
    }
    catch (...)
    {
        Logger().Log(kLogGui, CLog::kError, "[XML] Error on parse preferences file ", mFilePath,
                     " : ");
    }
    return false;
}

bool Preferences::Save()
{
    try
    {
        if (mFilePath.empty())
        {
            MERIDANE_LOG_LOCATED(kLogGui, CLog::kError, kSaveFunction,
                                 " Failed to save preferences on file ", mFilePath);
            return false;
        }
        // What an earlier write that did not complete (its process ended mid-save) left.
        if (const std::string folder = GetParentFolder(mFilePath); !folder.empty())
            JuceMeridaneLib::RemoveStrayTemporaryFiles(folder);
        const std::string text = DocumentText(mParams, mGuiValues);
        // The comparison is between texts, so a change that six decimals do not show, such as 0.5
        // to 0.5000001, causes no write.
        if (FileHoldsContent(mFilePath, text))
            return true;  // no value changed: the file stays as it is
        const std::string folder = GetParentFolder(mFilePath);
        std::error_code error;
        // The error code only keeps this call from throwing and is not examined; success is judged
        // by the result of the replacement below.
        if (!folder.empty())
            std::filesystem::create_directories(folder, error);

        const JuceMeridaneLib::SafeWriteResult result = JuceMeridaneLib::ReplaceFileSafely(
            mFilePath, [&text](std::ostream& outStream) { outStream << text; },
            [&text](std::istream& inStream) {
                std::ostringstream readBack;
                // Reading an empty file sets the fail bit and leaves readBack empty, which still
                // compares unequal, since the text holds at least the XML declaration.
                readBack << inStream.rdbuf();
                return readBack.str() == text;
            });
        if (!result.Succeeded())
        {
            MERIDANE_LOG_LOCATED(kLogGui, CLog::kError, kSaveFunction,
                                 " Failed to save preferences on file ", mFilePath, " ",
                                 result.mError);
            return false;
        }
        return true;
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogGui, CLog::kError, "[XML] Error on write preferences file ", mFilePath,
                     " : ", exception.what());
    }
    catch (...)
    {
        Logger().Log(kLogGui, CLog::kError, "[XML] Error on write preferences file ", mFilePath,
                     " : ");
    }
    return false;
}

bool Preferences::GetValue(const std::string& inName, float& outValue) const
{
    // A name that is not found leaves outValue untouched, so a default the caller put there
    // survives.
    const auto found = mGuiValues.find(inName);
    if (found == mGuiValues.end())
        return false;
    outValue = found->second;
    return true;
}

void Preferences::SetValue(const std::string& inName, float inValue)
{
    // A refused value leaves the previous one under that name in place.
    if (!RefuseNotFinite(kGuiElement, inName, inValue))
        mGuiValues[inName] = inValue;
}

bool Preferences::SetParamValue(const std::string& inName, float inValue)
{
    if (RefuseNotFinite(kParamElement, inName, inValue))
        return false;
    // One call both looks up and registers. With three entries a new name gets position 3, and the
    // push_back below must follow to make that position valid; for a known name emplace changes
    // nothing and returns the existing position.
    const auto [position, added] = mParamIndex.emplace(inName, mParams.size());
    if (added)
    {
        mParams.push_back({inName, inValue});
        return true;
    }
    ParamEntry& entry = mParams[position->second];
    // An exact comparison is enough because NaN, which never equals itself, was refused above.
    if (entry.mValue == inValue)
        return false;
    entry.mValue = inValue;
    return true;
}

std::string Preferences::PreferencesFilePath(const std::string& inProductName)
{
    Resources& resources = *CSingleton<Resources>::GetInstance();
    std::string base;
    const std::string data = RemoveTrailingSeparators(resources.GetProgramDataFolder());
    // Three outcomes: a refused name leaves base empty, a known data folder gives a folder per
    // product, and otherwise the parent of the resources folder is used, without the product name.
    // Trailing separators were removed from data so that joining with "/" does not double them.
    if (!IsPlainName(inProductName))
        Logger().Log(kLogGui, CLog::kError, "no preferences file for the product name \"",
                     inProductName, "\"");
    else if (!data.empty())
        base = data + "/" + kVendorFolder + "/" + inProductName;
    else
        base = GetParentFolder(resources.GetResourcesFolder());
    try
    {
        // A std::exception thrown here ends in the empty path, with which a Preferences object
        // fails each Load and Save instead of using some other location.
        return MakePluginPrefFilePath(base);
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogGui, CLog::kError,
                     "no folder for the preferences file: ", exception.what());
    }
    return std::string();
}

}  // namespace WrapperLib
}  // namespace Meridane
