// Host-visible parameters: the SDK data the constructor fills, the conversions between
// normalized, plain and text values, and how senders store values.

#include "wrapperlib/Params/IParamListener.h"
#include "wrapperlib/Params/ParamSenders.h"
#include "wrapperlib/Params/VstParam.h"

#include "basictools/mapping/MappingTags.h"
#include "basictools/mapping/MappingTools.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/smartpointer.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Meridane::WrapperLib;
using Meridane::MappingTools::GetPotardMapping;
using Meridane::MappingTools::Mapping;
using Steinberg::IPtr;
using Steinberg::owned;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::String128;

namespace {

// Copies up to the terminating zero, so that a failed comparison is about the text and not about
// array addresses.
std::u16string TextOf(const String128 text)
{
    return std::u16string(text);
}

// Passing items makes the parameter discrete. A new SDK object starts with one reference, which
// owned() takes over without adding another.
IPtr<VstParam> Discrete(const std::vector<std::string>& items, float defaultValue = 0.0f)
{
    return owned(new VstParam(7, true, "Wave", "", defaultValue, ParameterInfo::kCanAutomate, items,
                              3, Mapping()));
}

// The empty item list makes the parameter continuous, and the linear mapping turns 0..1 into
// min..max. The default, 0.25, is a normalized value, not one in Hz.
IPtr<VstParam> Continuous(float min, float max, const std::string& name = "Cutoff")
{
    return owned(new VstParam(60001, false, name, "Hz", 0.25f, ParameterInfo::kCanAutomate, {}, 0,
                              Mapping(min, max, GetPotardMapping(kMappingLinear))));
}

bool FromString(const VstParam& param, const std::u16string& text, double& normalized)
{
    return param.fromString(text.c_str(), normalized);
}

ParamValue Float(float value)
{
    ParamValue v;
    v.SetFloat(value);
    return v;
}

}  // namespace

TEST(VstParam, ConstructorFillsTheSdkParameter)
{
    // The default of 1.5 lies outside 0..1 on purpose: the info keeps it unchanged, while the
    // current value starts at 1.0 in both the SDK value and the wrapper's own.
    const IPtr<VstParam> param =
        owned(new VstParam(60005, true, "Filter Type", "", 1.5f,
                           ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                           {"Low", "Band", "High"}, 4, Mapping()));
    const ParameterInfo& info = param->getInfo();
    EXPECT_EQ(info.id, 60005u);
    EXPECT_EQ(TextOf(info.title), u"Filter Type");
    EXPECT_EQ(TextOf(info.shortTitle), u"Filter Type");
    EXPECT_EQ(TextOf(info.units), u"");
    // The step count is the number of items less one, so three items give 2.
    EXPECT_EQ(info.stepCount, 2);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
    EXPECT_EQ(info.unitId, 4);
    EXPECT_EQ(info.defaultNormalizedValue, 1.5);
    EXPECT_EQ(param->getNormalized(), 1.0);  // clamped on the SDK side
    EXPECT_EQ(param->GetValue()->GetFloat(), 1.0f);
    EXPECT_EQ(param->GetId(), 60005u);
    EXPECT_EQ(param->GetName(), "Filter Type");
    // With one item or none the count stays at 0 and does not fall to -1.
    EXPECT_EQ(Discrete({"Only"})->getInfo().stepCount, 0);
    EXPECT_EQ(Discrete({})->getInfo().stepCount, 0);

    // Titles hold at most 127 characters and are never cut inside a character.
    const std::string longName(200, 'x');
    // A String128 has 128 units and the last one is needed for the terminator.
    EXPECT_EQ(TextOf(Continuous(0, 1, longName)->getInfo().shortTitle), std::u16string(127, u'x'));
    const std::string clef = "\xF0\x9D\x84\x9E";  // one character, two UTF-16 units
    // 126 letters and the two-unit clef make 128 units, one more than fits. Cutting at 127 would
    // leave half a surrogate pair, so the whole clef goes and 126 letters remain.
    const IPtr<VstParam> music = Continuous(0, 1, std::string(126, 'a') + clef);
    EXPECT_EQ(TextOf(music->getInfo().title), std::u16string(126, u'a'));
    music->SetTitle("R\xC3\xA9sonance " + clef);
    // The name stays in UTF-8 as it was given; the SDK titles hold the same text in UTF-16.
    EXPECT_EQ(music->GetName(), "R\xC3\xA9sonance " + clef);
    EXPECT_EQ(TextOf(music->getInfo().title), u"R\u00e9sonance \U0001D11E");
    EXPECT_EQ(TextOf(music->getInfo().shortTitle), u"R\u00e9sonance \U0001D11E");
}

TEST(VstParam, DiscreteConversions)
{
    const IPtr<VstParam> param = Discrete({"Saw", "Square", "S\xC3\xA4gezahn", "Noise"});
    EXPECT_EQ(param->getInfo().stepCount, 3);
    struct PlainRow
    {
        double normalized;
        double plain;
    };
    // The four items share 0..1 in equal parts: 0.74 * 4 = 2.96 gives item 2, and 0.2499 * 4 =
    // 0.9996 still gives item 0. 1.0 would give 4 and is held at the last item, 3. Not-a-number
    // gives item 0.
    for (const PlainRow& row :
         {PlainRow{1.0, 3}, PlainRow{0.5, 2}, PlainRow{0.74, 2}, PlainRow{0.0, 0},
          PlainRow{0.2499, 0}, PlainRow{1.5, 3}, PlainRow{-0.5, 0}, PlainRow{std::nan(""), 0}})
        EXPECT_EQ(param->toPlain(row.normalized), row.plain) << row.normalized;
    EXPECT_EQ(param->toNormalized(3), 1.0);
    // The fraction is dropped, so 2.9 counts as item 2 of a last index 3. The expected quotient is
    // a float, because the exact comparison would fail against 2.0 / 3.0 in double.
    EXPECT_EQ(param->toNormalized(2.9), 2.0f / 3.0f);
    // Infinity goes to the first item, not to the last one.
    EXPECT_EQ(param->toNormalized(std::numeric_limits<double>::infinity()), 0.0);
    // With one item or none the last index is no usable divisor, so the result is fixed at 0.
    EXPECT_EQ(Discrete({"Only"})->toNormalized(5), 0.0);
    EXPECT_EQ(Discrete({})->toNormalized(5), 0.0);
    EXPECT_EQ(Discrete({})->toPlain(0.7), 0.0);

    String128 text;
    // 0.6 * 4 = 2.4 selects item 2.
    param->toString(0.6, text);
    EXPECT_EQ(TextOf(text), u"S\u00e4gezahn");
    param->toString(-1.0, text);
    EXPECT_EQ(TextOf(text), u"Saw");
    Discrete({})->toString(0.5, text);
    EXPECT_EQ(TextOf(text), u"");
    param->toString(0.5, nullptr);  // refused, no crash

    struct TextRow
    {
        std::u16string text;
        bool accepted;
        double normalized;
    };
    // A text is first compared with the item names, exactly and by case, and then read as an index
    // from its leading digits: "2abc" is index 2, so 2/3. Index 4 is one past the end and is
    // refused, as is a number too long for an integer.
    const TextRow rows[] = {
        {u"Square", true, 1.0f / 3.0f},
        {u"S\u00e4gezahn", true, 2.0f / 3.0f},
        {u"3", true, 1.0},
        {u"2abc", true, 2.0f / 3.0f},
        {u" 1", true, 1.0f / 3.0f},
        {u"4", false, 0},
        {u"-1", false, 0},
        {u"", false, 0},
        {u"square", false, 0},
        {u"Sagezahn", false, 0},
        {u"99999999999999999999", false, 0},
    };
    for (const TextRow& row : rows)
    {
        // A value no conversion yields, which shows that a refused text leaves the output alone.
        double normalized = -7.0;
        EXPECT_EQ(FromString(*param, row.text, normalized), row.accepted)
            << std::string(row.text.begin(), row.text.end());
        if (row.accepted)
            EXPECT_EQ(normalized, row.normalized);
        else
            EXPECT_EQ(normalized, -7.0);
    }
    double normalized = 0;
    EXPECT_FALSE(param->fromString(nullptr, normalized));

    // An item named like a number wins over the index.
    const IPtr<VstParam> numbered = Discrete({"1", "2", "4", "8"});
    // "4" is the item at index 2, hence 2/3. No item is called "3", so that text is read as index
    // 3, hence 1.0.
    EXPECT_TRUE(FromString(*numbered, u"4", normalized));
    EXPECT_EQ(normalized, 2.0f / 3.0f);
    EXPECT_TRUE(FromString(*numbered, u"3", normalized));
    EXPECT_EQ(normalized, 1.0);

    // A long item text is cut to fit the SDK string.
    const IPtr<VstParam> wordy = Discrete({std::string(300, 'w')});
    wordy->toString(0.0, text);
    EXPECT_EQ(TextOf(text), std::u16string(127, u'w'));
}

TEST(VstParam, ContinuousConversions)
{
    const IPtr<VstParam> param = Continuous(0.0f, 10.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(param->toPlain(0.25)), 2.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(param->toNormalized(7.5)), 0.75f);
    // A value far above 1 ends at the top of the range.
    EXPECT_EQ(param->toPlain(std::numeric_limits<double>::max()), 10.0);

    String128 text;
    // 0.05 of 0..10 is 0.5, written with four decimals. The unit is not part of the text, though
    // the parameter has one.
    param->toString(0.05, text);
    EXPECT_EQ(TextOf(text), u"0.5000");
    param->toString(1.0, text);
    EXPECT_EQ(TextOf(text), u"10.0000");

    struct TextRow
    {
        std::u16string text;
        bool accepted;
        double normalized;
    };
    // The first number found in the text counts, with a point or a comma as decimal mark, and the
    // words around it are ignored: "about 7" is 7 of 10, so 0.7. Infinity, not-a-number and
    // numbers that overflow are refused, whereas a finite 20 is accepted and ends at 1.0.
    const TextRow rows[] = {
        {u"2.5", true, 0.25}, {u"2,5", true, 0.25}, {u" 5 Hz", true, 0.5}, {u"about 7", true, 0.7},
        {u"abc", false, 0},   {u"", false, 0},      {u"inf", false, 0},    {u"nan", false, 0},
        {u"1e400", false, 0}, {u"20", true, 1.0},  // held at the range's end by the mapping
    };
    for (const TextRow& row : rows)
    {
        double normalized = -7.0;
        EXPECT_EQ(FromString(*param, row.text, normalized), row.accepted)
            << std::string(row.text.begin(), row.text.end());
        if (row.accepted)
            EXPECT_NEAR(normalized, row.normalized, 1e-6);
        else
            EXPECT_EQ(normalized, -7.0);
    }
}

TEST(VstParam, SendersStoreValuesTheirWay)
{
    struct Row
    {
        int sender;
        float value;
        double stored;
    };
    // Host automation and saved state keep a value outside 0..1 as it came; the controller and
    // preset loading hold it at the nearest end. The listener token's row is within the range and
    // shows only that the value passes unchanged.
    const Row rows[] = {
        {kSenderHostAutomation, 1.5f, 1.5},      {kSenderSavedState, -0.5f, -0.5},
        {kSenderController, 1.5f, 1.0},          {kSenderPresetLoading, -0.5f, 0.0},
        {kSenderFirstListenerToken, 0.3f, 0.3f},
    };
    for (const Row& row : rows)
    {
        // A fresh parameter for each row, so no value is left over from the sender before.
        const IPtr<VstParam> param = Continuous(0.0f, 1.0f);
        const ParamValue value = Float(row.value);
        param->SetValue(&value, row.sender);
        EXPECT_EQ(param->getNormalized(), row.stored) << row.sender;
        EXPECT_EQ(param->GetValue()->GetFloat(), static_cast<float>(row.stored)) << row.sender;
    }

    // Listeners see what was stored; a value that is not finite is refused.
    struct Listener : IParamListener
    {
        // Keeps the value handed to the listener, which shows whether it is the one sent or the
        // one stored.
        void OnParamChanged(ParamID, const ParamValue* value, int) override
        {
            seen.push_back(value->GetFloat());
        }
        std::vector<float> seen;
    } listener;
    const IPtr<VstParam> param = Continuous(0.0f, 1.0f);
    param->AddListener(&listener);
    const ParamValue over = Float(1.5f);
    param->SetValueAndNotify(&over, kSenderController);
    TarnixTest::LogCapture log;
    // The refused value still leads to a notification, this time with the value kept from before.
    // That is why the listener has seen 1.0 twice: once for 1.5 held at the end, once for
    // not-a-number.
    const ParamValue nan = Float(std::nanf(""));
    param->SetValueAndNotify(&nan, kSenderHostAutomation);
    EXPECT_EQ(listener.seen, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(log.Contains("refused value nan for parameter Cutoff")) << log.Text();
    param->RemoveListener(&listener);
}
