#include "basictools/log/CLog.h"

#include "basictools/resources/Resources.h"

namespace Meridane {

namespace {

void PrintLine(const std::string& text)
{
    CSingleton<CLog>::GetInstance()->PrintLine(text);
}

}  // namespace

int FirstCtorLastDtor::sCount = 0;
std::mutex FirstCtorLastDtor::sMutex;

void FirstCtorLastDtor::FirstCtor()
{
    std::lock_guard<std::mutex> lock(sMutex);
    if (sCount == 0)
    {
        std::string folder;
        // Running without "log.conf" is the usual case: the miss is no warning.
        if (CSingleton<Resources>::GetInstance()->FindFile("log.conf", folder, false))
            CSingleton<CLog>::GetInstance()->LoadConfigFile(folder + "log.conf");
    }
    ++sCount;
    PrintLine("FirstCtor " + std::to_string(sCount));
}

int FirstCtorLastDtor::GetId()
{
    std::lock_guard<std::mutex> lock(sMutex);
    return sCount;
}

void FirstCtorLastDtor::LastDtor(const std::string& label)
{
    std::lock_guard<std::mutex> lock(sMutex);
    if (sCount <= 0)
    {
        PrintLine(label + " " + std::to_string(sCount) + " : no live log user to release");
        return;
    }
    --sCount;
    PrintLine(label + " " + std::to_string(sCount));
    if (sCount > 0)
    {
        // A user that stopped the flush thread on its way out must not leave the others
        // without it.
        CSingleton<CLog>::GetInstance()->StartThread();
        return;
    }
    PrintLine(" KILL");
    CSingleton<CLog>::DestroyInstance();
}

}  // namespace Meridane
