#pragma once
// The command line of Tarnix3:
//   Tarnix3 [--plugin-path <bundle or library>] [--dead-line <seconds>] [--valgrind-test]
//
// Tokens break at blanks; text between double quotes stays one token (JUCE hands the program
// its arguments that way, quoting those that hold blanks). Options are matched exactly (case
// matters); an option that takes a value consumes the next token whatever it is (past the end:
// the empty text); every other token is ignored. A plug-in path given in one surrounding pair
// of double quotes loses that pair, so paths with blanks load.
//
// Message thread (the application's initialise).

#include <juce_core/juce_core.h>

#include <string>

namespace Meridane {
namespace Standalone {

extern const juce::String kOptionDeadLine;      // "--dead-line"
extern const juce::String kOptionPluginPath;    // "--plugin-path"
extern const juce::String kOptionValgrindTest;  // "--valgrind-test"

struct CommandLineOptions
{
    // The plug-in's path; the caller's default (the resource search) unless the option is given.
    std::string mPluginPath;
    // Seconds until the program quits by itself; 0 (none) for a missing, non-numeric, zero or
    // negative value, and at most what a timer interval in milliseconds can hold.
    int mDeadLineSeconds = 0;
    bool mValgrindTest = false;
};

// Reads the options of `inCommandLine` into `ioOptions` (whose plug-in path is the default),
// logging each one found on category "init" at debug level.
void ParseCommandLine(const juce::String& inCommandLine, CommandLineOptions& ioOptions);

}  // namespace Standalone
}  // namespace Meridane
