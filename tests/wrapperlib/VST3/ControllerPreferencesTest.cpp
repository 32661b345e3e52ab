// Preference-backed parameters: the preferences file applied at initialize, followed when a
// marked parameter changes, rewritten whole at terminate; the plug-in's own file in the user's
// data folder.
#include "ControllerTestSupport.h"

#include "wrapperlib/Controller/ControllerPreferences.h"
#include "wrapperlib/Preferences/Preferences.h"

#include <iterator>
#include <optional>

using namespace TarnixTest;
using Meridane::WrapperLib::ControllerPreferences;
using Meridane::WrapperLib::IControllerPreferences;
using Meridane::WrapperLib::Preferences;

namespace {

// Binary mode keeps the bytes as they are, so comparing two readings shows whether the file was
// rewritten with different contents. A missing file reads as an empty string.
std::string ReadText(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The constructor installs a product with two more marked parameters, a float and a block of data,
// and Start() then builds a controller on a preferences file chosen by the test. The expectations
// look at three places: the controller's values, the calls the host handler recorded, and the file
// itself, read afresh.
class ControllerPreferencesTest : public ControllerTest
{
protected:
    ControllerPreferencesTest()
    {
        InstallProductWith(
            "Prefs", "",
            "    <param paramid=\"14\" name=\"Theme\" processor_instance=\"Engine\" "
            "processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" defaultvalnorm=\"0.125\" "
            "savedinpreffile=\"1\"/>\n"
            "    <param paramid=\"15\" name=\"Recent\" processor_instance=\"Engine\" "
            "processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" datasize=\"4\" "
            "savedinpreffile=\"1\"/>\n");
    }
    ~ControllerPreferencesTest() override
    {
        // Tests that terminate the controller themselves set the pointer to null afterwards, which
        // keeps it from being terminated a second time here.
        if (mController)
            Terminate(mController);
    }

    // A ready controller whose preferences are the file at inPath (empty: the product's own).
    void Start(const std::string& inPath)
    {
        Meridane::WrapperLib::ControllerServices services = FakeServices();
        // The path is captured by value, so the factory does not depend on the caller's string if
        // it is kept and called later.
        services.mCreatePreferences = [inPath](BaseController& ioController) {
            return std::unique_ptr<IControllerPreferences>(
                std::make_unique<ControllerPreferences>(ioController, inPath));
        };
        mController = NewController(services, "Prefs");
        ASSERT_EQ(mController->initialize(mHost), Steinberg::kResultOk);
        // The handler is attached after initialize(), so edits made while the stored values are
        // first applied do not appear in its calls.
        mController->setComponentHandler(&mHandler);
    }
    float Value(const std::string& inName)
    {
        return mController->GetParamFloatValue(static_cast<int32_t>(IdOf(*mController, inName)));
    }
    static Preferences Read(const std::string& inPath)
    {
        // A separate object loads the file from disk, so the tests see what was really saved and
        // not what the controller holds in memory.
        Preferences preferences(inPath);
        EXPECT_TRUE(preferences.Load());
        return preferences;
    }
    // Flattens the entries into one line in their stored order, parameters first. std::to_string
    // writes six decimals, so 0.625 reads "0.625000"; a changed order fails the comparison as well
    // as a changed value.
    static std::string Entries(const Preferences& inPreferences)
    {
        std::string text;
        for (const Preferences::ParamEntry& entry : inPreferences.GetParamValues())
            text += entry.mName + "=" + std::to_string(entry.mValue) + " ";
        for (const auto& [name, value] : inPreferences.GetGuiValues())
            text += "gui " + name + "=" + std::to_string(value) + " ";
        return text;
    }

    Steinberg::IPtr<BaseController> mController;
    std::string mPath = mFolder / "prefs/plugin.pref.xml";
};

TEST_F(ControllerPreferencesTest, StoredValuesApplyAtStartAndMarkedChangesAreSaved)
{
    Preferences stored(mPath);
    stored.SetParamValue("Brightness", 0.25f);
    // No parameter has this name. The entry is there to show that saving keeps what it cannot
    // assign.
    stored.SetParamValue("Nobody", 0.75f);
    stored.SetParamValue("Theme", 0.5f);
    stored.SetValue("Zoom", 2.0f);
    ASSERT_TRUE(stored.Save());
    const std::string written = ReadText(mPath);

    Start(mPath);
    EXPECT_EQ(Value("Brightness"), 0.25f);
    EXPECT_EQ(Value("Theme"), 0.5f);
    EXPECT_EQ(ReadText(mPath), written) << "applying the file does not write it";
    float zoom = 0.0f;
    EXPECT_TRUE(mController->GetPreference("Zoom", zoom));
    EXPECT_EQ(zoom, 2.0f);

    // A change of a marked parameter is saved at once.
    mController->SetParamFromX(8, IdOf(*mController, "Brightness"), Float(0.625f));
    // One change was made, yet the other three entries must still be there in their old order:
    // saving a single parameter must not lose the rest.
    EXPECT_EQ(Entries(Read(mPath)),
              "Brightness=0.625000 Nobody=0.750000 Theme=0.500000 gui Zoom=2.000000 ");

    // Opening an editor applies the file again, without rewriting it for each value.
    Preferences edited(mPath);
    // Loading first matters: saving an object that holds nothing but Theme would drop the other
    // entries from the file.
    ASSERT_TRUE(edited.Load());
    edited.SetParamValue("Theme", 0.25f);
    ASSERT_TRUE(edited.Save());
    const std::string editedText = ReadText(mPath);
    mHandler.mCalls.clear();
    EXPECT_TRUE(mController->LoadAndApplyPreferences());
    EXPECT_EQ(Value("Theme"), 0.25f);
    EXPECT_EQ(ReadText(mPath), editedText);
    // Brightness is announced to the host although its value stays at 0.625, while Theme, which
    // did change, is not announced. The 6 is the id of Brightness.
    EXPECT_EQ(mHandler.mCalls, (std::vector<std::string>{"begin 6", "perform 6 0.625", "end 6"}))
        << "the host hears";

    // Terminate stores every marked float parameter and keeps what names none.
    mController->SetPreference("Zoom", 3.0f);
    mController->SetParamFromX(2, IdOf(*mController, "Theme"), Float(0.875f));
    Terminate(mController);
    mController = nullptr;
    // "Nobody" survives the complete rewrite, and the entries keep the order of the existing file.
    EXPECT_EQ(Entries(Read(mPath)),
              "Brightness=0.625000 Nobody=0.750000 Theme=0.875000 gui Zoom=3.000000 ");
}

// A file grown to thousands of entries, most of them naming the same parameters again: each
// parameter is applied once, with its last value, so the host hears one edit and opening an
// editor stays linear in the file's length.
TEST_F(ControllerPreferencesTest, AParameterHeldManyTimesIsAppliedOnceWithItsLastValue)
{
    // Opening an output stream does not create missing folders, so the file's folder is made
    // first.
    std::filesystem::create_directories(std::filesystem::path(mPath).parent_path());
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
    for (int i = 0; i < 3000; ++i)
    {
        // The names repeat every three entries and the values run from 0.1 to 0.8 every eight.
        // Entry 2998 leaves 1 when divided by 3, which is Theme, and 6 when divided by 8, which
        // gives 0.7.
        const char* name = i % 3 == 0 ? "Brightness" : i % 3 == 1 ? "Theme" : "Nobody";
        text += std::string("\t<param name=\"") + name + "\" value=\"0." +
                std::to_string(1 + i % 8) + "\"/>\n";
    }
    // 0.375 is not among the values of the loop, whose last Brightness is 0.6 at entry 2997, so
    // finding it proves that the very last entry wins.
    text += "\t<param name=\"Brightness\" value=\"0.375\"/>\n</rootnode>\n";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // controller reads the file.
    std::ofstream(mPath, std::ios::trunc) << text;

    Start(mPath);
    EXPECT_EQ(Value("Brightness"), 0.375f);
    EXPECT_EQ(Value("Theme"), 0.7f) << "entry 2998 is the last Theme";
    mHandler.mCalls.clear();
    EXPECT_TRUE(mController->LoadAndApplyPreferences());
    // 1001 entries name Brightness, 1000 from the loop and one after it, and the host still hears
    // a single edit.
    EXPECT_EQ(mHandler.mCalls, (std::vector<std::string>{"begin 6", "perform 6 0.375", "end 6"}));
    EXPECT_EQ(ReadText(mPath), text) << "applying the file does not write it";
}

TEST_F(ControllerPreferencesTest, WithoutAFileNothingAppliesAndTerminateWritesOne)
{
    Start(mPath);
    // No file is reported as false and leaves the defaults in place; 0.125 is the defaultvalnorm
    // given to Theme in the constructor.
    EXPECT_FALSE(mController->LoadAndApplyPreferences());
    EXPECT_EQ(Value("Brightness"), 0.5f);
    EXPECT_EQ(Value("Theme"), 0.125f);
    EXPECT_TRUE(mController->SavePreferenceParameters(-1));
    // A data parameter ("Recent", 4 bytes like a float) is never stored.
    EXPECT_EQ(Entries(Read(mPath)), "Theme=0.125000 Brightness=0.500000 ");
}

TEST_F(ControllerPreferencesTest, ThePluginsFileIsTheProductsInTheUsersDataFolder)
{
    const std::string data = mFolder / "data";
    ScopedEnv env(Meridane::kProgramDataDirEnv, data);
    // The resources object is destroyed after the variable is set, so the new one is created with
    // the test's data folder in force. Its resources folder is lost with it and must be given
    // again.
    Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
    Meridane::CSingleton<Meridane::Resources>::GetInstance()->SetResourcesFolder(mResources);

    Meridane::WrapperLib::ControllerServices services = FakeServices();
    // Puts the real factory back in place of a test one, since choosing the path is what is being
    // tested; the other services stay fake.
    services.mCreatePreferences =
        Meridane::WrapperLib::ControllerServices::Default().mCreatePreferences;
    mController = NewController(services, "Prefs");
    ASSERT_EQ(mController->initialize(mHost), Steinberg::kResultOk);
    mController->SetPreference("Zoom", 1.5f);
    Terminate(mController);
    mController = nullptr;
    // The path is built from the data folder and the product's name, "Prefs". Both marked floats
    // are there with their defaults although nothing changed them, next to the Zoom value set
    // above.
    EXPECT_EQ(Entries(Read(data + "/Meridane/Prefs/tmp/plugin.pref.xml")),
              "Theme=0.125000 Brightness=0.500000 gui Zoom=1.500000 ");
}

}  // namespace
