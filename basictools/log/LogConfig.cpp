// Reading of "log.conf" and the output it chooses (the log's own file, the console).

#include "basictools/log/CLog.h"

#include "basictools/StringTools.h"
#include "basictools/platform/Platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <vector>

namespace Meridane {

namespace {

constexpr std::string::size_type kMaxConfigLine = 255;

// The leading decimal integer of a text (blanks and a sign allowed); 0 when there is none or
// it does not fit an int.
int LeadingInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

}  // namespace

void CLog::LoadConfigFile(const std::string& path)
{
    ApplyConfigFile(path, std::string());
}

void CLog::ApplyConfigFile(const std::string& path, const std::string& outputFileOverride)
{
    mOutputFile.clear();
    mExtendedFilename = true;
    mConsole = -1;
    ApplyDefaultOutput();
    LevelMap levels;
    if (path.empty())
    {
        PrintLine("#### Log conf file empty.");
    }
    else
    {
        PrintLine("## Config File : " + path);
        std::ifstream probe(path);
        if (probe.is_open())
        {
            probe.close();
            PrintLine("###################### \n## Log Conf parsing ## \n###################### ");
            ParseConfig(path, levels);
            PrintLine("###################### ");
        }
        else
        {
            PrintLine("Conf file " + path + " not found.");
        }
    }
    {
        // The whole table changes at once, so a thread logging meanwhile never sees a half-read
        // configuration, and its first use of a category cannot shadow the file's setting.
        std::unique_lock<std::shared_mutex> lock(mLevelsMutex);
        mLevels.swap(levels);
    }

    if (!outputFileOverride.empty())
        mOutputFile = outputFileOverride;
    if (!mOutputFile.empty())
    {
        const bool bareName = mOutputFile.find_first_of("/\\") == std::string::npos;
        if (bareName)
        {
            std::string desktop;
            GetKnownFolderPath(KnownFolder::kDesktop, desktop);
            mOutputFile = RemoveTrailingSeparators(desktop) + "/" + mOutputFile;
        }
        // The wrapper's flavour: only a bare name gets the start time; a path stays as given.
        if (mRingOutput ? bareName : mExtendedFilename)
        {
            const std::time_t seconds = static_cast<std::time_t>(mStartTicks / 10000000);
            char text[64] = {};
            if (::ctime_r(&seconds, text) != nullptr)
                mOutputFile += TimeSuffixFromCTime(text);
        }
    }
    if (!mRingOutput || !mOutputFile.empty())
        PrintLine("## Final Output File : " + mOutputFile);
    OpenOutputFile();
    if (mConsole >= 0)
        GetSink().SetConsole(mConsole > 0);
}

void CLog::ParseConfig(const std::string& path, LevelMap& levels)
{
    std::ifstream file(path);
    if (!file.is_open())
        return;
    int debugAll = 0;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.size() > kMaxConfigLine)
            line.resize(kMaxConfigLine);
        std::string text;
        for (char c : line)
            if (c != '\r' && c != '\n')
                text += c;
        if (text.find_first_not_of(" \t") == std::string::npos || text.compare(0, 2, "//") == 0)
            continue;

        std::vector<std::string> words;
        SplitString(text, words, "\t ", false);
        if (words.size() != 2)
        {
            PrintLine("## WARNING : this line is ignored as not well-formed " + text);
            continue;
        }
        const std::string& key = words[0];
        const std::string& value = words[1];
        if (key == "OutputFile")
        {
            PrintLine("## OutputFile : " + value);
            mOutputFile = value;
        }
        else if (key == "ExtendedFilename" && !mRingOutput)
        {
            PrintLine("## ExtendedFilename : " + value);
            mExtendedFilename = LeadingInt(value) > 0;
        }
        else if (key == "Console")
        {
            PrintLine("## Console : " + value);
            mConsole = LeadingInt(value) > 0 ? 1 : 0;
        }
        else if (key == "DebugAllFlag")
        {
            PrintLine("## DebugAllFlag : " + value);
            debugAll = LeadingInt(value);
        }
        else
        {
            std::ostringstream category;
            category << "## Category : " << std::left << std::setw(12) << key
                     << " level : " << value;
            PrintLine(category.str());
            const int threshold = debugAll > 0 ? kDebug : GetLevelFromName(value);
            levels.emplace(key, threshold);
        }
    }
}

int CLog::GetLevelFromName(const std::string& name)
{
    for (int level = 0; level < kNbLevels; ++level)
        if (name == kLevelNames[level])
            return level;
    CSingleton<CLog>::GetInstance()->PrintLine("Log level " + name + " not existing.");
    return kError;
}

std::string CLog::TimeSuffixFromCTime(const std::string& ctimeText)
{
    std::string text;
    for (char c : ctimeText)
    {
        if (c == '\n')
            continue;
        text += c == ' ' ? '_' : (c == ':' ? '-' : c);
    }
    const std::string::size_type lastBlank = text.rfind('_');
    if (lastBlank == std::string::npos)
        return "_" + text;
    const std::string year = text.substr(lastBlank + 1);
    const std::string head = text.substr(0, lastBlank);
    const std::string::size_type firstBlank = head.find('_');
    const std::string rest =
        firstBlank == std::string::npos ? std::string() : head.substr(firstBlank);
    return "_" + year + rest;
}

void CLog::OpenOutputFile()
{
    // The log writes the file itself: std::cout belongs to the whole process (in a plug-in, to
    // the host and every other plug-in) and is never redirected.
    if (!GetSink().OpenFile(mOutputFile))
    {
        PrintLine("#### Output file not open (" + mOutputFile + ")");
        return;
    }
    GetSink().SetConsole(false);  // the file instead of the console, unless "Console 1"
    PrintLine("#### Stdout redirected to file " + mOutputFile);
}

}  // namespace Meridane
