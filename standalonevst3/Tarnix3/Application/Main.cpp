// The program entry of Tarnix3: JUCE's application framework with our application object.
#include "standalonevst3/Tarnix3/Application/StandaloneVST3Application.h"

int main(int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &Meridane::Standalone::CreateStandaloneApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
