#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/resources/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

bool AFont::IsInstalledTypeface(const std::string& name)
{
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
        return juce::Font(loaded->second);

    const juce::Typeface::Ptr typeface = LoadFont(fontFileName);
    mLoadedFonts.emplace(fontFileName, typeface);
    return juce::Font(typeface);
}

juce::Typeface::Ptr AFont::LoadFont(const std::string& fontFileName)
{
    const std::string relativePath = std::string(kFontsFolder) + fontFileName;
    std::string folder;
    if (!CSingleton<Resources>::GetInstance()->FindFile(relativePath, folder, true))
        THROW_CEXCEPTION("Font " + fontFileName + " not existing on folder fonts/");
    const std::string path = folder + relativePath;
    std::error_code error;
    std::ifstream file(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, error) || !file.is_open())
        THROW_CEXCEPTION("Failed to open file " + path);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    juce::Typeface::Ptr typeface;
    if (!bytes.empty())
        typeface = juce::Typeface::createSystemTypefaceFor(bytes.data(), bytes.size());
    // A file FreeType cannot read gives a typeface without a family name.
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
        return juce::Font(
            juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont(juce::Font(14.0f)));
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
