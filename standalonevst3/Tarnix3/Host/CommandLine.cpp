/*
 * Reads the command line in one pass from left to right and writes what it finds into the caller's
 * options. A field whose option is absent keeps the caller's value, and a repeated option
 * overrides the earlier one.
 */
#include "standalonevst3/Tarnix3/Host/CommandLine.h"

#include "standalonevst3/Tarnix3/Host/Located.h"

#include "basictools/log/CLog.h"

#include <climits>

namespace Meridane {
namespace Standalone {

const juce::String kOptionDeadLine("--dead-line");
const juce::String kOptionPluginPath("--plugin-path");
const juce::String kOptionValgrindTest("--valgrind-test");

namespace {

// The host multiplies the seconds by 1000 in an int: 2147483 gives 2147483000, which fits, and one
// second more would overflow.
constexpr int kLargestDeadLineSeconds = INT_MAX / 1000;

juce::String Unquoted(const juce::String& inToken)
{
    // Tokens keep their quote characters. The length test stops a lone quote from counting as both
    // ends.
    if (inToken.length() >= 2 && inToken.startsWithChar('"') && inToken.endsWithChar('"'))
        return inToken.substring(1, inToken.length() - 1);
    return inToken;
}

}  // namespace

void ParseCommandLine(const juce::String& inCommandLine, CommandLineOptions& ioOptions)
{
    juce::StringArray tokens;
    tokens.addTokens(inCommandLine, " ", "\"");
    auto valueAfter = [&tokens](int inIndex) {
        return inIndex + 1 < tokens.size() ? tokens[inIndex + 1] : juce::String();
    };
    CLog* log = CSingleton<CLog>::GetInstance();
    for (int i = 0; i < tokens.size(); ++i)
    {
        const juce::String& token = tokens[i];
        if (token == kOptionDeadLine)
        {
            const int seconds = valueAfter(i).getIntValue();
            // Text that is no number reads as 0, and -5 is raised to 0. The log line shows the
            // number before this limit.
            ioOptions.mDeadLineSeconds = juce::jlimit(0, kLargestDeadLineSeconds, seconds);
            log->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED,
                     "HOST --dead-line option with: ", seconds);
            // Steps over the value, so in "--dead-line --valgrind-test" the second word does not
            // count as an option.
            ++i;
        }
        else if (token == kOptionPluginPath)
        {
            ioOptions.mPluginPath = Unquoted(valueAfter(i)).toStdString();
            log->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED,
                     "HOST --plugin-path option with: ", ioOptions.mPluginPath);
            ++i;
        }
        else if (token == kOptionValgrindTest)
        {
            log->Log(kLogInit, CLog::kDebug, TARNIX3_LOCATED, "HOST --valgrind-test");
            ioOptions.mValgrindTest = true;
        }
    }
}

}  // namespace Standalone
}  // namespace Meridane
