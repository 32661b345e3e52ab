#pragma once
// A test with the product's skin over the fake parameter model, at 1x, in a root of its own:
// the parameters are loaded and the builder made before each test; the skin is built there too
// unless the fixture says the test builds it itself (to watch the build). Log settings and
// whether every parameter may be learnt are the fixture's choice. Editor's thread (the test's).
#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"
#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace TarnixTest {

struct ProductSkinOptions
{
    // The log configuration while the test runs; empty: the test's default one.
    std::string mLogConfig;
    // False: the test calls BuildSkin itself.
    bool mBuildInSetUp = true;
    // Every parameter may be learnt, as the plug-in's are.
    bool mAllLearnable = false;
};

class ProductSkinFixture : public UiSingletonsTest
{
protected:
    using SmartComponent = Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

    explicit ProductSkinFixture(ProductSkinOptions options)
        : mOptions(std::move(options)),
          mLogConfig(mOptions.mLogConfig.empty()
                         ? nullptr
                         : std::make_unique<ScopedLogConfig>(mOptions.mLogConfig))
    {
    }

    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        UseProductResources("1x");
        mRoot = std::make_unique<SmartComponent>("Root");
        mNames = LoadProductParameters(mModel);
        if (mOptions.mAllLearnable)
            for (auto& entry : mModel.mParams)
                entry.second.mMidiAssignable = true;
        mBuilder = std::make_unique<ProductSkinBuilder>(mRoot.get(), mModel, mNames);
        if (mOptions.mBuildInSetUp)
            BuildSkin();
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
        UiSingletonsTest::TearDown();
    }

    // Builds the skin into the root; a failed build fails the test with the log.
    void BuildSkin()
    {
        ASSERT_TRUE(mBuilder->BuildUI(ProductSkinPath(), "", false)) << mLog.Text();
    }

    // Shows the skin at the size folder's scale (the root 1280 x 936 at 1x).
    void UseScale(int scale)
    {
        Meridane::CSingleton<Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance()
            ->SetImageSizeName(std::to_string(scale) + "x");
        mRoot->setSize(1280 * scale, 936 * scale);
    }

    const ProductSkinOptions mOptions;
    std::unique_ptr<ScopedLogConfig> mLogConfig;
    LogCapture mLog;
    FakeParameterModel mModel;
    std::map<std::string, ParamId> mNames;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<ProductSkinBuilder> mBuilder;
};

}  // namespace TarnixTest
