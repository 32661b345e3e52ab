#pragma once
// A numeric locale whose decimal mark is a comma, as a host may set for the whole process, for
// the tests that show that a text does not depend on the locale. glibc looks locales up in the
// folder LOCPATH names: the German one is compiled there once per test process with localedef
// (Debian's locales package), about three seconds. Active() is false when that is impossible;
// such a test then skips.

#include "basictools/LogTestSupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace TarnixTest {

class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        mPrevious = previous != nullptr ? previous : "C";
        static TempFolder folder;
        static const bool compiled = std::system(("localedef -i de_DE -f UTF-8 '" + folder.Path() +
                                                  "/de_DE.UTF-8' >/dev/null 2>&1")
                                                     .c_str()) == 0;
        if (!compiled)
            return;
        ::setenv("LOCPATH", folder.Path().c_str(), 1);
        char text[16];
        mActive = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                  std::snprintf(text, sizeof(text), "%.1f", 0.5) > 0 &&
                  std::strcmp(text, "0,5") == 0;
    }
    ~ScopedCommaLocale()
    {
        std::setlocale(LC_NUMERIC, mPrevious.c_str());
        ::unsetenv("LOCPATH");
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool Active() const { return mActive; }

private:
    std::string mPrevious;
    bool mActive = false;
};

}  // namespace TarnixTest
