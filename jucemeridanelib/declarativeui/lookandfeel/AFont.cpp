#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/FontFileCheck.h"
#include "jucemeridanelib/declarativeui/lookandfeel/FontFileTypeface.h"

#include "basictools/resources/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// JUCE's default sans-serif face.
juce::Font DefaultFace()
{
    return juce::Font(14.0f);
}

// A name ending with a font file's extension (any letter case) is a file of the "fonts/" folder:
// no installed family is named so. Only other names are looked for among the system's
// typefaces, which JUCE lists by opening every font file of the system (tens of milliseconds,
// more with every font installed).
bool NamesAFontFile(const std::string& name)
{
    static const char* const kExtensions[] = {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa"};
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : kExtensions)
        if (extension == known)
            return true;
    return false;
}

}  // namespace

bool AFont::IsInstalledTypeface(const std::string& name)
{
    if (NamesAFontFile(name))
        return false;
    if (!mInstalledTypefacesRead)
    {
        mInstalledTypefaces = juce::Font::findAllTypefaceNames();
        mInstalledTypefacesRead = true;
    }
    return mInstalledTypefaces.contains(Utf8ToJuceString(name));
}

juce::Font AFont::GetFont(const std::string& fontFileName)
{
    if (IsInstalledTypeface(fontFileName))
        return juce::Font(Utf8ToJuceString(fontFileName), 14.0f, juce::Font::plain);

    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kInfo, "Font ", fontFileName,
                                         " not available on the system");
    const auto loaded = mLoadedFonts.find(fontFileName);
    if (loaded != mLoadedFonts.end())
        return loaded->second != nullptr ? juce::Font(loaded->second) : DefaultFace();

    const juce::Typeface::Ptr typeface = LoadFont(fontFileName);
    mLoadedFonts.emplace(fontFileName, typeface);
    return typeface != nullptr ? juce::Font(typeface) : DefaultFace();
}

juce::Typeface::Ptr AFont::LoadFont(const std::string& fontFileName)
{
    const std::string relativePath = std::string(kFontsFolder) + fontFileName;
    std::string folder;
    if (!CSingleton<Resources>::GetInstance()->FindFile(relativePath, folder, true))
        THROW_CEXCEPTION("Font " + fontFileName + " not existing on folder fonts/");
    const std::string path = folder + relativePath;
    std::vector<char> bytes;
    {
        std::error_code error;
        std::ifstream file(path, std::ios::binary);
        if (!std::filesystem::is_regular_file(path, error) || !file.is_open())
            THROW_CEXCEPTION("Failed to open file " + path);
        const auto size = std::filesystem::file_size(path, error);
        if (error)
            THROW_CEXCEPTION("Failed to open file " + path);
        if (size <= kMaxFontFileBytes)
        {
            // In one read: a font file is hundreds of kilobytes.
            bytes.resize(static_cast<std::size_t>(size));
            file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
        }
    }
    // A damaged file never reaches JUCE's loader, which does not survive one: the name keeps
    // the default face for the life of the instance.
    const std::string damage = bytes.empty() ? std::string("empty or too large for a font")
                                             : CheckFontFile(bytes.data(), bytes.size());
    if (!damage.empty())
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError, "Font ", fontFileName,
                                             " is damaged (", damage,
                                             "): the default face is used");
        return nullptr;
    }
    const juce::Typeface::Ptr typeface = FontFileTypeface::Create(std::move(bytes));
    if (typeface == nullptr || typeface->getName().isEmpty())
        THROW_CEXCEPTION("Font " + fontFileName + " not existing on folder fonts/");
    return typeface;
}

juce::Font AFont::GetFontOrDefault(const std::string& fontFileName)
{
    try
    {
        return GetFont(fontFileName);
    }
    catch (const CException& e)
    {
        if (mReportedMissing.insert(fontFileName).second)
            CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError, e.what(),
                                                 ", painting with the default face");
        return DefaultFace();
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
