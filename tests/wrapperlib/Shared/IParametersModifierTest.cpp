/*
 * Checks the part of the parameter modifier that needs no running plug-in: finding well-known
 * internal parameters by key, reading values as floats, turning state steps into floats and asking
 * the host for its name. The fixture describes two instruments in a singleton array, and a
 * modifier resolves its slots against those descriptions once BuildKnownInternalParamIds has run
 * for a slot. Internal ids carry a flag bit that keeps them apart from VST ids of the same index.
 * The host tests use a reference-counting fake to see that the name query gives back what it
 * takes.
 */
#include "wrapperlib/Shared/IParametersModifier.h"

#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"

#include "wrapperlib/MeridaneProcessor/EngineHostTestSupport.h"

#include "pluginterfaces/vst/ivsthostapplication.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Meridane::CSingleton;
using Meridane::WrapperLib::InstrumentParamDescArray;
using Meridane::WrapperLib::IParametersModifier;
using Meridane::WrapperLib::kInternalParamIdFlag;
using Meridane::WrapperLib::ParameterDescriptor;
using TarnixTest::TestParamsModifier;

namespace {

ParameterDescriptor Named(const std::string& name)
{
    ParameterDescriptor descriptor;
    descriptor.mName = name;
    return descriptor;
}

class IParametersModifierTest : public ::testing::Test
{
protected:
    // The description array is shared by the whole process, so it is dropped before and after each
    // test to keep one test's descriptors out of the next.
    IParametersModifierTest() { CSingleton<InstrumentParamDescArray>::DestroyInstance(); }
    ~IParametersModifierTest() override { CSingleton<InstrumentParamDescArray>::DestroyInstance(); }

    // Instrument 0: VST "KeyboardNote" and "Cutoff"; internal "Blob" (data), "KeyboardNote1",
    // "StateSynchronisation". Instrument 1: internal "PresetLoading".
    void Describe()
    {
        // The order of the calls matters: VST and internal descriptors are numbered separately
        // from 0, so Blob is internal 0, KeyboardNote1 is 1 and StateSynchronisation is 2. The ids
        // expected in the tests rest on these positions.
        InstrumentParamDescArray& array = *CSingleton<InstrumentParamDescArray>::GetInstance();
        array.Grow(2);
        array.At(0).AddVstDescriptor(Named("KeyboardNote"), false);
        array.At(0).AddVstDescriptor(Named("Cutoff"), false);
        array.At(0).AddInternalDescriptor(Named("Blob"));
        array.At(0).AddInternalDescriptor(Named("KeyboardNote1"));
        array.At(0).AddInternalDescriptor(Named("StateSynchronisation"));
        array.At(1).AddInternalDescriptor(Named("PresetLoading"));
    }
};

}  // namespace

TEST_F(IParametersModifierTest, KnownInternalIdsFollowTheSlotDescriptions)
{
    Describe();
    TestParamsModifier modifier;
    // There are three slots although only two instruments are described, so the lookups below also
    // cover a slot without a description of its own.
    EXPECT_EQ(modifier.GetNbSlots(), 3u);
    EXPECT_FALSE(modifier.IsInitialized());
    int32_t id = 12345;
    for (uint32_t slot = 0; slot < 3; ++slot)
        for (uint32_t key = 0; key < Meridane::WrapperLib::kNbKnownInternalParams; ++key)
            EXPECT_FALSE(modifier.GetKnownInternalParamId(key, id, slot)) << slot << "/" << key;

    // The ids are worked out slot by slot. Until this has run, the lookups above fail for every
    // key, even for parameters that are described.
    for (uint32_t slot = 0; slot < 3; ++slot)
        modifier.BuildKnownInternalParamIds(slot);
    ASSERT_TRUE(
        modifier.GetKnownInternalParamId(Meridane::WrapperLib::kKeyStateSynchronisation, id, 0));
    EXPECT_EQ(id, static_cast<int32_t>(2 | kInternalParamIdFlag));
    // The index 2 is positive, so a negative id shows that the flag sits in the sign bit of the
    // int32_t.
    EXPECT_LT(id, 0);
    ASSERT_TRUE(modifier.GetKnownInternalParamId(Meridane::WrapperLib::kKeyKeyboardNote1, id, 0));
    EXPECT_EQ(id, static_cast<int32_t>(1 | kInternalParamIdFlag));
    EXPECT_FALSE(modifier.GetKnownInternalParamId(Meridane::WrapperLib::kKeyPresetLoading, id, 0));
    // A key of the table that the instrument does not describe writes -1 to the output, unlike a
    // key or slot outside the table, which leaves it alone.
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(
        modifier.GetKnownInternalParamId(Meridane::WrapperLib::kKeyStateSynchronisation, id, 1));

    // Out of the table: false, the output untouched.
    id = 12345;
    EXPECT_FALSE(modifier.GetKnownInternalParamId(42, id, 0));
    // Slot 3 is the first one past the three slots.
    EXPECT_FALSE(modifier.GetKnownInternalParamId(8, id, 3));
    EXPECT_EQ(id, 12345);

    // Placing instrument 1 in slot 1 and emptying it again.
    ASSERT_TRUE(modifier.GetParamDescProxy().SetInstrumentIndexForSlot(1, 1));
    modifier.BuildKnownInternalParamIds(1);
    ASSERT_TRUE(modifier.GetKnownInternalParamId(Meridane::WrapperLib::kKeyPresetLoading, id, 1));
    // PresetLoading is the first internal descriptor of instrument 1, index 0. In slot 1 it gets
    // 60000 instead of 0, which keeps it apart from Blob in slot 0.
    EXPECT_EQ(id, static_cast<int32_t>(60000 | kInternalParamIdFlag));
    ASSERT_TRUE(modifier.GetParamDescProxy().SetInstrumentIndexForSlot(1, -1));
    // After the rebuild the emptied slot answers -1 and no longer the id it had for instrument 1.
    modifier.BuildKnownInternalParamIds(1);
    EXPECT_FALSE(modifier.GetKnownInternalParamId(Meridane::WrapperLib::kKeyPresetLoading, id, 1));
    EXPECT_EQ(id, -1);
}

TEST_F(IParametersModifierTest, FloatValuesOfEitherKind)
{
    Describe();
    TestParamsModifier modifier;
    modifier.mVstValues[1] = 0.25f;
    modifier.SetInternalFloat(1 | kInternalParamIdFlag, 0.75f);
    const uint8_t blob[6] = {};
    // Six bytes are not the size of a float, so this value exists but cannot be read as one.
    modifier.SetInternalValue(static_cast<int32_t>(0 | kInternalParamIdFlag), 6, blob, 0);
    struct Case
    {
        uint32_t id;
        float value;
    };
    // Index 1 appears with and without the flag and gives 0.75 and 0.25, so the two kinds do not
    // mix. The answer is -1 for VST parameter 0, which was given no value, for the six-byte blob
    // and for internal index 9, which is not described.
    for (const Case& c :
         {Case{1, 0.25f}, Case{0, -1.0f}, Case{1 | kInternalParamIdFlag, 0.75f},
          Case{0 | kInternalParamIdFlag, -1.0f}, Case{9 | kInternalParamIdFlag, -1.0f}})
        EXPECT_FLOAT_EQ(modifier.GetParamFloatValue(static_cast<int32_t>(c.id)), c.value) << c.id;
    EXPECT_EQ(modifier.GetParameterDescriptor(static_cast<int32_t>(2 | kInternalParamIdFlag)).mName,
              "StateSynchronisation");
}

TEST(IParametersModifierStateSync, StepsHaveFixedValues)
{
    struct Case
    {
        int32_t step;
        float value;
    };
    // Steps 0 to 4 rise by tenths, but 5 jumps to 1.0, and steps on either side of the range give
    // 0. The comparison is exact, without a float tolerance.
    for (const Case& c : {Case{0, 0.0f}, Case{1, 0.1f}, Case{2, 0.2f}, Case{3, 0.3f}, Case{4, 0.4f},
                          Case{5, 1.0f}, Case{6, 0.0f}, Case{-1, 0.0f}})
        EXPECT_EQ(IParametersModifier::StateSyncToFloat(c.step), c.value) << c.step;
}

namespace {

// A host context that may or may not offer the host application interface.
class FakeHost : public Steinberg::Vst::IHostApplication
{
public:
    FakeHost(bool offersHost, std::u16string name, Steinberg::tresult nameResult)
        : mOffersHost(offersHost), mName(std::move(name)), mNameResult(nameResult)
    {
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queriedIid,
                                                 void** obj) override
    {
        // Only this one interface is answered; any other id, FUnknown included, gets kNoInterface
        // and a null pointer.
        if (mOffersHost && Steinberg::FUnknownPrivate::iidEqual(queriedIid, IHostApplication::iid))
        {
            // A successful query hands the caller a reference of its own, which the caller has to
            // release.
            addRef();
            *obj = static_cast<IHostApplication*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mReferences; }
    // Reaching zero deletes nothing, because the tests keep the host on the stack and read the
    // count afterwards.
    Steinberg::uint32 PLUGIN_API release() override { return --mReferences; }
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        // The name must be at most 127 units long, so that the closing zero still fits in a
        // String128.
        std::copy(mName.begin(), mName.end(), name);
        name[mName.size()] = 0;
        // The name is written even when the result is a failure, so the "Refused" case shows that
        // the result decides and not the contents of the buffer.
        return mNameResult;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void**) override
    {
        return Steinberg::kNotImplemented;
    }

    // Starts at 1 for the test that owns the object; a count of 1 after a call means that
    // references taken and released balance.
    int mReferences = 1;

private:
    bool mOffersHost;
    std::u16string mName;
    Steinberg::tresult mNameResult;
};

}  // namespace

TEST(IParametersModifierHost, NameOfTheHostApplication)
{
    EXPECT_EQ(IParametersModifier::GetHostApplicationName(nullptr), "");
    struct Case
    {
        bool offersHost;
        std::u16string name;
        Steinberg::tresult result;
        std::string expected;
    };
    // The first name needs two, three and four UTF-8 bytes for its last three characters. U+1F3B9
    // arrives as the surrogate pair D83C DFB9 and has to be joined into one character before it is
    // encoded.
    const Case cases[] = {
        {true, u"Tarnix Host \u00e9\u20ac\U0001F3B9", Steinberg::kResultOk,
         "Tarnix Host \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9"},
        {true, u"Refused", Steinberg::kResultFalse, ""},
        {false, u"Hidden", Steinberg::kResultOk, ""},
    };
    for (const Case& c : cases)
    {
        FakeHost host(c.offersHost, c.name, c.result);
        EXPECT_EQ(IParametersModifier::GetHostApplicationName(&host), c.expected);
        EXPECT_EQ(host.mReferences, 1);
    }
    // Unpaired surrogates (a high one before an ordinary unit, a lone low one, a high one at the
    // end) become U+FFFD: a damaged name is still a name, and a state call never fails on it.
    FakeHost broken(true,
                    std::u16string(1, static_cast<char16_t>(0xD800)) + u"x" +
                        std::u16string(1, static_cast<char16_t>(0xDC00)) + u"y" +
                        std::u16string(1, static_cast<char16_t>(0xDBFF)),
                    Steinberg::kResultOk);
    // Each of the three lone units turns into one EF BF BD. The x after the high surrogate
    // survives, so a failed pairing does not swallow the unit that follows.
    EXPECT_EQ(IParametersModifier::GetHostApplicationName(&broken),
              "\xEF\xBF\xBDx\xEF\xBF\xBDy\xEF\xBF\xBD");
    EXPECT_EQ(broken.mReferences, 1);
}
