// The link with our stand-alone application: the host pointer, the MIDI input request of the
// current hardware controller, and the MIDI input chosen in the application.
#include "ControllerTestSupport.h"

using namespace TarnixTest;

namespace {

class BaseControllerStandaloneTest : public ControllerTest
{
protected:
    BaseControllerStandaloneTest() { mController = MakeReadyController(); }
    ~BaseControllerStandaloneTest() override
    {
        mController->ClearStandaloneHost();
        Terminate(mController);
    }

    float MidiControllerValue()
    {
        return mController->GetParamFloatValue(
            static_cast<int32_t>(IdOf(*mController, "MIDI Controller")));
    }
    void Notify(const char* inDevice, int32_t inKind = 0)
    {
        mController->OnStandaloneHostNotification(inKind, const_cast<char*>(inDevice));
    }

    Steinberg::IPtr<BaseController> mController;
    FakeStandaloneHost mHost;
};

TEST_F(BaseControllerStandaloneTest, NewHostIsAskedForTheCurrentControllersInput)
{
    mController->SetStandaloneHost(&mHost);
    EXPECT_TRUE(mHost.mRequests.empty());  // no hardware controller yet
    mOutput->mCurrent = "Beta";
    mController->SetStandaloneHost(&mHost);
    EXPECT_EQ(mHost.mRequests, std::vector<std::string>{"1 Beta Port"});
}

TEST_F(BaseControllerStandaloneTest, ChosenInputSelectsTheMatchingController)
{
    mController->SetStandaloneHost(&mHost);
    Notify("Beta Port");
    EXPECT_EQ(mOutput->mCurrent, "Beta");
    EXPECT_EQ(MidiControllerValue(), 1.0f);
    Notify("Alpha Port");
    EXPECT_EQ(MidiControllerValue(), 0.5f);
    // The application chose it: nothing is asked back.
    EXPECT_TRUE(mHost.mRequests.empty());

    Notify("Alpha Port");  // already current
    Notify("Gamma Port");  // no such controller
    Notify("");
    Notify(nullptr);
    Notify("Beta Port", 7);  // another kind
    EXPECT_EQ(mOutput->mCurrent, "Alpha");
    EXPECT_EQ(MidiControllerValue(), 0.5f);
}

TEST_F(BaseControllerStandaloneTest, ControllerChosenInThePluginAsksTheApplication)
{
    mController->SetStandaloneHost(&mHost);
    mController->SetParamFromX(8, IdOf(*mController, "MIDI Controller"), Float(1.0f));
    EXPECT_EQ(mOutput->mCurrent, "Beta");
    EXPECT_EQ(mController->GetDefaultConfigName(), "");  // no such configuration: none
    EXPECT_EQ(mHost.mRequests, std::vector<std::string>{"1 Beta Port"});

    mController->ClearStandaloneHost();
    mController->SetParamFromX(8, IdOf(*mController, "MIDI Controller"), Float(0.5f));
    EXPECT_EQ(mHost.mRequests.size(), 1u);  // without a host the request is dropped
}

}  // namespace
