// A second instance of the preset library for the update-claim tests: opens the database given
// on the command line and acts on the "DBUpdate" claim as a plug-in instance would.
//
//   PresetDatabaseClaimHelper <database> hold|crash|try [clock offset in seconds]
//
// Every command first tries to claim the update and prints
//   "claimed <0|1> <result> <previous value or -> <previous timestamp>"
// hold  then waits for a line on standard input, releases the claim and prints "released";
// crash ends the process at once, without releasing anything (a plug-in that crashed);
// try   ends normally (the model releases a claim it holds).

#include "jucemeridanelib/PresetBrowser/PresetBrowserModel.h"

#include "basictools/platform/Platform.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

using Meridane::JuceMeridaneLib::PresetBrowserModel;
using Meridane::JuceMeridaneLib::PresetBrowserModelOptions;

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: " << argv[0] << " <database> hold|crash|try [offset]\n";
        return 2;
    }
    const std::string command = argv[2];
    const long long offset = argc > 3 ? std::atoll(argv[3]) : 0;

    PresetBrowserModelOptions options;
    options.mSqliteSearch.emplace();
    options.mSqliteSearch->mSystemLibrary = Meridane::JuceMeridaneLib::kSqliteLibraryFileName;
    options.mClock = [offset] { return Meridane::GetSystemTimeTicks() / 10000000 + offset; };
    PresetBrowserModel model(argv[1], options);

    const auto claim = model.TryClaimUpdate();
    std::cout << "claimed " << (claim.mClaimed ? 1 : 0) << " " << claim.mResult << " "
              << (claim.mPreviousValue.empty() ? "-" : claim.mPreviousValue) << " "
              << claim.mPreviousTimestamp << std::endl;

    if (command == "crash")
        ::_exit(0);
    if (command == "hold")
    {
        std::string line;
        std::getline(std::cin, line);
        model.MarkUpdateFinished();
        std::cout << "released" << std::endl;
    }
    return 0;
}
