#pragma once
// A numeric locale whose decimal mark is a comma, as a host may set for the whole process, for
// the tests that show that a text does not depend on the locale. glibc looks locales up in the
// folder LOCPATH names: the German one is compiled there with localedef (Debian's locales
// package, about three seconds) once per build folder, into a folder of its own that is then
// renamed into place, so test processes running side by side never see half of it. Active() is
// false when that is impossible; such a test then skips.

#include "basictools/LogTestSupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace TarnixTest {

class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        mPrevious = previous != nullptr ? previous : "C";
        const std::filesystem::path folder =
            std::filesystem::path(TARNIX_BINARY_DIR) / "test-locales";
        const std::filesystem::path locale = folder / "de_DE.UTF-8";
        std::error_code error;
        if (!std::filesystem::exists(locale / "LC_NUMERIC", error))
        {
            const std::filesystem::path work = folder / ("making-" + std::to_string(::getpid()));
            std::filesystem::create_directories(work, error);
            const bool made = std::system(("localedef -i de_DE -f UTF-8 '" +
                                           (work / "de_DE.UTF-8").string() + "' >/dev/null 2>&1")
                                              .c_str()) == 0;
            if (made)
                std::filesystem::rename(work / "de_DE.UTF-8", locale, error);
            std::filesystem::remove_all(work, error);
            if (!std::filesystem::exists(locale / "LC_NUMERIC", error))
                return;
        }
        ::setenv("LOCPATH", folder.c_str(), 1);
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
