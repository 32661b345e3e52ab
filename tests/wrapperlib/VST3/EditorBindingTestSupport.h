#pragma once
// The edit controller of the product with a UI built over it: resources/Tarnix3.xml (with two
// more host parameters, shown in seconds and in decibels) and resources/mapping.pref.xml in a
// BaseController with the real macro mapping manager (and the fixture's "Ostral V2" for the
// extra slots), the fixture's fake host, and a
// JucedUIBuilder that knows the test fader ("test-fader") besides its own elements; on request
// the host texts of the built engine library.
//
// The test's thread is the message thread (ControllerTest); the UI singletons are made fresh for
// each test and destroyed after it.

#include "engine/interface/EngineLibraryName.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "wrapperlib/Editor/JucedUIBuilder.h"
#include "wrapperlib/Editor/RootPresetLoading.h"
#include "wrapperlib/Params/ParamMappingMgr.h"
#include "wrapperlib/Presets/PresetManager.h"

#include "jucemeridanelib/declarativeui/support/BoundWidget.h"
#include "jucemeridanelib/declarativeui/support/EditorRootActions.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "wrapperlib/VST3/ControllerTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace TarnixTest {

class EditorBindingTest : public ControllerTest
{
protected:
    using SmartComponent = Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;
    using JucedUIBuilder = Meridane::WrapperLib::JucedUIBuilder;
    using ParamMappingMgr = Meridane::WrapperLib::ParamMappingMgr;

    // With inEngineTexts the controller formats its host texts with the built engine library
    // (the product's EngineValueTexts), as the plug-in does.
    explicit EditorBindingTest(bool inEngineTexts = false)
    {
        DestroyUiSingletons();
        std::ifstream source(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml");
        std::string text((std::istreambuf_iterator<char>(source)),
                         std::istreambuf_iterator<char>());
        text.insert(text.find("  </vst>"), kExtraParameters);
        WriteResource("Tarnix3.xml", text);
        // The extra slots' instrument, played by the product's engine.
        std::ifstream slotSource(std::string(TARNIX_SOURCE_DIR) +
                                 "/tests/wrapperlib/fixtures/controller/Ostral V2.xml");
        std::string slot((std::istreambuf_iterator<char>(slotSource)),
                         std::istreambuf_iterator<char>());
        for (std::size_t at = slot.find(kFixtureEngine); at != std::string::npos;
             at = slot.find(kFixtureEngine, at))
            slot.replace(at, std::string(kFixtureEngine).size(), kProductEngine);
        WriteResource("Ostral V2.xml", slot);
        std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/mapping.pref.xml",
                                   mResources + "/mapping.pref.xml",
                                   std::filesystem::copy_options::overwrite_existing);
        Meridane::WrapperLib::ControllerServices services = FakeServices();
        if (inEngineTexts)
        {
            const std::filesystem::path library =
                std::filesystem::path(mResources) /
                Meridane::Processor::ComposeEngineLibraryFileText("x86_64-linux",
                                                                  "tarnixProcessor");
            std::filesystem::create_directories(library.parent_path());
            std::filesystem::copy_file(TARNIX_PROCESSOR_LIBRARY, library,
                                       std::filesystem::copy_options::overwrite_existing);
            services.mCreateValueTexts =
                Meridane::WrapperLib::ControllerServices::Default().mCreateValueTexts;
            // Found there also once a skin's build has moved the resources folder to the skin's.
            Meridane::CSingleton<Meridane::Resources>::GetInstance()->AddNewResourcesPath(
                mResources);
        }
        services.mCreateMacroMapping = [this](BaseController& ioController) {
            auto made =
                std::make_unique<ParamMappingMgr>(ioController, ioController.GetParamDescProxy());
            mMappings = made.get();
            return std::unique_ptr<Meridane::WrapperLib::IControllerMacroMapping>(std::move(made));
        };
        mController = NewController(services, "Tarnix3");
        EXPECT_EQ(mController->initialize(mHost), Steinberg::kResultOk);
        mController->setComponentHandler(&mHandler);
        mController->connect(&mPeer);
        mRoot = std::make_unique<SmartComponent>("Root");
        // The root stands for the editor's root view, whose actions the skin connects to.
        SmartComponent* root = mRoot.get();
        mRootActions = TarnixTest::StandInForTheRootsActions(*root);
        mPresetLoading = std::make_unique<Meridane::WrapperLib::RootPresetLoading>(*mRoot);
        mPresetLoading->SetPresetManager(&mController->GetStatePresetManager());
        mBuilder = MakeBuilder(0);
        mBuilder->SetViewComponent(root);
    }

    ~EditorBindingTest() override
    {
        // Actions, then the tree (the widgets' controllers leave the parameters), then the
        // controller.
        mBuilder.reset();
        mPresetLoading.reset();
        mRoot.reset();
        Terminate(mController);
        mController = nullptr;
        DestroyUiSingletons();
    }

    // A builder of the slot over the root, with the test fader; the main editor's is strict.
    std::unique_ptr<JucedUIBuilder> MakeBuilder(int inSlot)
    {
        auto builder = std::make_unique<JucedUIBuilder>(mController.get(), mController.get(),
                                                        &mController->GetStatePresetManager(),
                                                        mMappings, mRoot.get(),
                                                        &mController->GetParamDescProxy(), inSlot);
        builder->AddComponentElement("test-fader", BoundWidget::Element());
        if (inSlot == 0)
            builder->SetOptions(JucedUIBuilder::kOptionStrictParamNames);
        return builder;
    }

    // Builds a description of these components (and actions) with the builder; mSections go
    // before the components.
    bool Build(const std::string& inComponents, const std::string& inActions = "",
               JucedUIBuilder* inBuilder = nullptr)
    {
        const std::string path = mFolder / "editor_gui.xml";
        std::ofstream(path, std::ios::trunc)
            << "<?xml version=\"1.0\"?>\n<rootnode>\n"
            << mSections << "\n<components x=\"0\" y=\"0\" w=\"400\" h=\"300\">\n"
            << inComponents << "\n</components>\n"
            << (inActions.empty() ? "" : "<actions>\n" + inActions + "\n</actions>\n")
            << "</rootnode>\n";
        return (inBuilder != nullptr ? inBuilder : mBuilder.get())->BuildUI(path, "", false);
    }

    template <typename Widget = BoundWidget>
    Widget* Find(const std::string& inName) const
    {
        return dynamic_cast<Widget*>(mBuilder->GetComponent(inName));
    }

    static constexpr const char* kFixtureEngine = "processor_instance=\"Engine\"";
    static constexpr const char* kProductEngine = "processor_instance=\"Tarnix\"";
    // The host-visible parameters appended to the product (after its last parameter, which the
    // host does not automate, neither do these): a time shown in s or ms, a gain.
    static constexpr const char* kExtraParameters =
        "    <param paramid=\"185\" name=\"RELEASE_TIME\" display_name=\"Release\" "
        "processor_instance=\"Tarnix\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" "
        "defaultvalnorm=\"0.2\" unit=\"s-ms\" automatable=\"0\"/>\n"
        "    <param paramid=\"186\" name=\"OUTPUT_GAIN\" display_name=\"Gain\" "
        "processor_instance=\"Tarnix\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\" "
        "defaultvalnorm=\"0.5\" unit=\"dB\" automatable=\"0\"/>\n";

    std::string mSections;
    Steinberg::IPtr<BaseController> mController;
    ParamMappingMgr* mMappings = nullptr;
    std::unique_ptr<SmartComponent> mRoot;
    std::shared_ptr<TarnixTest::EditorRootActions> mRootActions;
    // The editor root's preset loading, which the skin's preset loader is connected to.
    std::unique_ptr<Meridane::WrapperLib::RootPresetLoading> mPresetLoading;
    std::unique_ptr<JucedUIBuilder> mBuilder;
};

}  // namespace TarnixTest
