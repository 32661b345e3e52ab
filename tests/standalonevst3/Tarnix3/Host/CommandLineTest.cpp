// The command line, token by token: options matched exactly, values taken whatever they are,
// quoted paths freed of their quotes, dead-lines kept within what a timer can hold.
#include "standalonevst3/Tarnix3/Host/CommandLine.h"

#include <gtest/gtest.h>

#include <climits>

using Meridane::Standalone::CommandLineOptions;
using Meridane::Standalone::ParseCommandLine;

TEST(CommandLine, OptionsAndTheirValues)
{
    struct Case
    {
        const char* mLine;
        std::string mPath;
        int mDeadLine;
        bool mValgrind;
    };
    const std::string found = "/found/Tarnix3.vst3";
    const Case cases[] = {
        {"", found, 0, false},
        {"--plugin-path /other/Tarnix3.vst3", "/other/Tarnix3.vst3", 0, false},
        // The framework quotes an argument with blanks; the path loads without its quotes.
        {"--plugin-path \"/my plugins/Tarnix3.vst3\" --dead-line 5", "/my plugins/Tarnix3.vst3", 5,
         false},
        {"--plugin-path \"/x\"\"", "/x\"", 0, false},  // one pair only
        {"--dead-line 7 --valgrind-test", found, 7, true},
        {"--dead-line", found, 0, false},
        {"--dead-line abc", found, 0, false},
        {"--dead-line -4", found, 0, false},
        {"--dead-line 99999999999", found, INT_MAX / 1000, false},
        // An option that takes a value takes the next token, whatever it is.
        {"--dead-line --valgrind-test", found, 0, false},
        {"--DEAD-LINE 5 --Plugin-Path /x", found, 0, false},
        // Two blanks: the value is the empty token between them.
        {"--plugin-path  /x", "", 0, false},
        {"stray --valgrind-test words", found, 0, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLine);
        CommandLineOptions options;
        options.mPluginPath = found;
        ParseCommandLine(test.mLine, options);
        EXPECT_EQ(options.mPluginPath, test.mPath);
        EXPECT_EQ(options.mDeadLineSeconds, test.mDeadLine);
        EXPECT_EQ(options.mValgrindTest, test.mValgrind);
    }
}
