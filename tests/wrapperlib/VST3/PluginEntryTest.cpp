// The entry points in process, with the test instrument registered under the product's
// records: one shared factory, the two classes in order, the controller found through the
// component, create functions that log instead of throwing, and the VST2 entry's refusals.
#include "wrapperlib/VST3/PluginEntry.h"

#include "sdkhelpers/PluginFactory.h"
#include "wrapperlib/Constants/PluginClassIds.h"

#include "../LogCapture.h"
#include "TestSynthController.h"
#include "TestSynthProcessor.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Meridane::WrapperLib;
using TarnixTest::TestSynthController;
using TarnixTest::TestSynthProcessor;

namespace {

// The members are filled by position, processor first and controller second. Both are plain create
// functions that the factory calls when a class is instantiated.
const PluginClassCreators kCreators{&TestSynthProcessor::createInstance,
                                    &TestSynthController::createInstance};

class FailingToConstruct : public TestSynthProcessor
{
public:
    // The base class is complete when this body throws, so unwinding destroys it again and the
    // live count of TestSynthProcessor ends where it began.
    FailingToConstruct() { throw std::runtime_error("no"); }
};

// Counts over the whole process and is not reset, so another test that uses OldHost has to compare
// against its own starting value.
int gHostVersionAsked = 0;
intptr_t OldHost(Vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == Vst2::audioMasterVersion)
        ++gHostVersionAsked;
    return 0;  // a host that gives no VST version
}

}  // namespace

TEST(PluginEntry, TwoCallsShareOneFactory)
{
    // The factory is shared by the whole process, so this holds only if every earlier test has
    // given back its references.
    ASSERT_EQ(gPluginFactory, nullptr);
    IPluginFactory* first = GetPluginFactory(kCreators);
    IPluginFactory* second = GetPluginFactory(kCreators);
    EXPECT_EQ(first, second);
    // release() returns the references left: 2 becomes 1 here and 0 on the next line. Both
    // pointers name the same object, so it must not be touched after that.
    EXPECT_EQ(second->release(), 1u) << "two calls hold two references";
    EXPECT_EQ(first->release(), 0u);
    // The global has to be cleared with the last release, or the next call would hand out a
    // destroyed factory.
    EXPECT_EQ(gPluginFactory, nullptr);

    // After the last reference a call builds a new factory, with both classes again.
    IPluginFactory* again = GetPluginFactory(kCreators);
    EXPECT_EQ(again->countClasses(), 2);
    again->release();
}

TEST(PluginEntry, ProcessorClassFirstAndItsControllerFromTheSameFactory)
{
    // owned() takes over the reference from the call without adding one. The IPtr drops it at the
    // end of the test, which leaves gPluginFactory null for the tests that check it.
    IPtr<IPluginFactory> factory = owned(GetPluginFactory(kCreators));
    ASSERT_EQ(factory->countClasses(), 2);
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_EQ(FUID::fromTUID(info.cid), kVst3ProcessorUID);
    ASSERT_EQ(factory->getClassInfo(1, &info), kResultOk);
    EXPECT_STREQ(info.category, "Component Controller Class");
    EXPECT_EQ(FUID::fromTUID(info.cid), kVst3ControllerUID);

    IAudioProcessor* processor = nullptr;
    // The class id is passed as a FIDString but is 16 raw bytes, not text. The returned pointer
    // carries a reference that the test must release.
    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(kVst3ProcessorUID.toTUID()),
                                      IAudioProcessor::iid, reinterpret_cast<void**>(&processor)),
              kResultOk);
    // The query adds a reference of its own, so both component and processor must let go before
    // the live count can reach 0.
    FUnknownPtr<IComponent> component(processor);
    ASSERT_TRUE(component);
    TUID controllerClass = {};
    ASSERT_EQ(component->getControllerClassId(controllerClass), kResultTrue);
    EXPECT_EQ(FUID::fromTUID(controllerClass), kVst3ControllerUID);

    IEditController* controller = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(controllerClass),
                                      IEditController::iid, reinterpret_cast<void**>(&controller)),
              kResultOk);
    EXPECT_EQ(TestSynthController::GetLiveCount(), 1);
    controller->release();
    component = nullptr;
    processor->release();
    EXPECT_EQ(TestSynthController::GetLiveCount(), 0);
    EXPECT_EQ(TestSynthProcessor::GetLiveCount(), 0);
}

TEST(PluginEntry, AConstructorThatThrowsLogsAndGivesNull)
{
    TarnixTest::LogCapture log;
    // The first template argument is the class to construct, the second the interface to return.
    // The exception must end inside this call, with the two texts used for the log entry.
    FUnknown* created = CreateInstanceOrLog<FailingToConstruct, IAudioProcessor>(
        "parameters", "could not create instance of processor\n");
    EXPECT_EQ(created, nullptr);
    EXPECT_TRUE(log.Contains("parameters")) << log.Text();
    EXPECT_TRUE(log.Contains("error")) << log.Text();
    EXPECT_TRUE(log.Contains("could not create instance of processor\n")) << log.Text();
}

TEST(PluginEntry, ModuleHooksAlwaysSucceed)
{
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(InitModule());
        EXPECT_TRUE(DeinitModule());
    }
    // The loop has already closed the module, so this is a second close in a row, and the last
    // call opens it without a matching close. The hooks must not depend on balanced calls.
    EXPECT_TRUE(DeinitModule());
    EXPECT_TRUE(InitModule());
}

TEST(PluginEntry, TheVst2EntryRefusesAHostWithoutAVersion)
{
    EXPECT_EQ(VSTPluginMain(&OldHost, kCreators), nullptr);
    // One request proves that the refusal follows from the host's answer of 0. The null callback
    // below has to be refused without being called.
    EXPECT_EQ(gHostVersionAsked, 1);
    EXPECT_EQ(VSTPluginMain(nullptr, kCreators), nullptr);
    EXPECT_EQ(TestSynthProcessor::GetLiveCount(), 0) << "nothing was created";
    EXPECT_EQ(gPluginFactory, nullptr);
}
