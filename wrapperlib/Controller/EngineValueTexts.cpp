/*
 * Produces parameter texts, and turns typed texts back into normalized values, by asking a private
 * engine processor to format them. Open builds the object; Start loads the library, binds the
 * slot's parameters and picks two reference parameters. A request then takes the mutex, lets
 * CatchUp copy the owner's values into the engine, and goes through TextAt, which sends a trial
 * value and reads the tooltip. The trial value stays in the engine and in mSent, so the next
 * CatchUp sees the difference and puts the owner's value back. OpenOnFirstUse delays all of this
 * until the first request.
 */
#include "wrapperlib/Controller/EngineValueTexts.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/SharedLibrary.h"
#include "basictools/resources/Resources.h"
#include "engine/interface/ProcessorInterface.h"
#include "wrapperlib/Constants/ContentsXmlNames.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace Meridane {
namespace WrapperLib {

namespace {

// Bigger tooltip blocks than this are not texts.
constexpr int32_t kMaxTextBytes = 4096;

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// Start binds nothing that fails this test, and FindProcessor ignores it when choosing the
// library. The engine name can be present yet hold the kDontTransmitToEngine marker, so testing
// for an empty name is not enough.
bool IsEngineBound(const ParameterDescriptor& inDescriptor)
{
    return !inDescriptor.mName.empty() && inDescriptor.mTransmitToEngine &&
           !inDescriptor.mProcessorParamName.empty() &&
           inDescriptor.mProcessorParamName != kDontTransmitToEngine;
}

// The engine library of the slot's parameters: the processor their descriptors name, else the
// main processor.
const ProcessorDescriptor& FindProcessor(const InstrumentParamDescProxy& inProxy, uint32_t inSlot)
{
    // The first bound parameter with a processor id of 0 or more decides for the whole slot;
    // parameters naming another processor are then passed over when Start binds.
    const ProcessorDescriptors& processors = *CSingleton<ProcessorDescriptors>::GetInstance();
    for (uint32_t i = 0; i < inProxy.GetNbVstParams(inSlot); ++i)
    {
        const ParameterDescriptor& descriptor = inProxy.GetDescriptorInSlot(inSlot, i);
        if (IsEngineBound(descriptor) && descriptor.mProcessorId >= 0)
            return processors.GetDescriptor(descriptor.mProcessorId);
    }
    for (uint32_t i = 0; i < processors.GetSize(); ++i)
        if (processors.GetDescriptor(static_cast<int32_t>(i)).mIsMain)
            return processors.GetDescriptor(static_cast<int32_t>(i));
    // Reached when neither search matches. Start takes an empty mProcessorType to mean that there
    // is no library to load.
    return processors.GetEmptyDescriptor();
}

// Applied to the engine's texts and to typed ones alike, so that trailing blanks do not spoil the
// comparison: "440 Hz \n" becomes "440 Hz". Tabs and carriage returns stay.
std::string TrimRight(std::string inText)
{
    while (!inText.empty() && (inText.back() == ' ' || inText.back() == '\n'))
        inText.pop_back();
    return inText;
}

}  // namespace

EngineValueTexts::EngineValueTexts(IParametersModifier& inOwner, uint32_t inSlot)
    : mOwner(inOwner), mSlot(inSlot)
{
}

// The processor and the factory run code that lives in the loaded library, so unloading it first
// would leave their destructors without code to run. This also serves an object whose Start
// stopped halfway, since resetting an empty pointer does nothing.
EngineValueTexts::~EngineValueTexts()
{
    mHandler.reset();
    mFactory.reset();
    mLibrary.reset();
}

std::unique_ptr<EngineValueTexts> EngineValueTexts::Open(IParametersModifier& inOwner,
                                                         uint32_t inSlot)
{
    // The constructor is private, which rules out std::make_unique here. When Start fails or
    // throws, this pointer destroys the half-built object and whatever it had loaded so far.
    std::unique_ptr<EngineValueTexts> texts(new EngineValueTexts(inOwner, inSlot));
    try
    {
        if (texts->Start())
            return texts;
    }
    catch (const std::exception& exception)
    {
        Logger().Log(kLogProcess, CLog::kError,
                     "value texts: engine start failed: ", exception.what());
    }
    return nullptr;
}

namespace {

// Forwards both requests to the EngineValueTexts that Get creates, and answers false when there is
// none. Its mutex covers just the opening; the requests themselves are serialised by the mutex
// inside EngineValueTexts.
class EngineValueTextsOnFirstUse final : public IParamValueTexts
{
public:
    EngineValueTextsOnFirstUse(IParametersModifier& inOwner, uint32_t inSlot)
        : mOwner(inOwner), mSlot(inSlot)
    {
    }

    bool GetValueText(ParamID inId, const ParameterDescriptor& inDescriptor, float inNormalized,
                      std::string& outText) override
    {
        EngineValueTexts* texts = Get();
        return texts != nullptr && texts->GetValueText(inId, inDescriptor, inNormalized, outText);
    }
    bool GetValueFromText(ParamID inId, const ParameterDescriptor& inDescriptor,
                          const std::string& inText, float& outNormalized) override
    {
        EngineValueTexts* texts = Get();
        return texts != nullptr &&
               texts->GetValueFromText(inId, inDescriptor, inText, outNormalized);
    }

private:
    // A second thread arriving during the opening waits here until it is finished. The pointer can
    // be used after the lock is released because mTexts is assigned once and then kept until this
    // object dies.
    EngineValueTexts* Get()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mOpened)
        {
            // Set before the attempt, so that a failed one counts too; a null mTexts alone could
            // not tell "failed" from "not tried yet".
            mOpened = true;
            mTexts = EngineValueTexts::Open(mOwner, mSlot);
        }
        return mTexts.get();
    }

    IParametersModifier& mOwner;
    uint32_t mSlot;
    std::mutex mMutex;
    bool mOpened = false;
    std::unique_ptr<EngineValueTexts> mTexts;
};

}  // namespace

std::unique_ptr<IParamValueTexts> EngineValueTexts::OpenOnFirstUse(IParametersModifier& inOwner,
                                                                   uint32_t inSlot)
{
    return std::make_unique<EngineValueTextsOnFirstUse>(inOwner, inSlot);
}

bool EngineValueTexts::Start()
{
    const InstrumentParamDescProxy& proxy = mOwner.GetParamDescProxy();
    const ProcessorDescriptor& processor = FindProcessor(proxy, mSlot);
    if (processor.mProcessorType.empty())
    {
        Logger().Log(kLogProcess, CLog::kError, "value texts: no engine library for slot ", mSlot);
        return false;
    }
    std::string folder;
    if (!CSingleton<Resources>::GetInstance()->FindFile(processor.mProcessorType, folder, true))
    {
        Logger().Log(kLogProcess, CLog::kError,
                     "value texts: unable to find lib: ", processor.mProcessorType);
        return false;
    }
    mLibrary = std::make_unique<SharedLibrary>();
    // Folder and file name are joined as they are, so the folder has to come with its trailing
    // separator.
    mFactory = PlugInHandler::LoadProcessorFactory(*mLibrary, folder + processor.mProcessorType);
    if (mFactory == nullptr)
        return false;
    mHandler = std::make_unique<PlugInHandler>(processor.mProcessorInstanceName, mFactory.get());
    if (!mHandler->Initialize())
        return false;
    // No text can be requested or read without both ids, so an engine lacking either is given up
    // before any parameter is bound.
    if (!mHandler->GetProcessorParamId(kTooltipTextParamName, mTooltipTextId) ||
        !mHandler->GetProcessorParamId(kTooltipUpdateParamName, mTooltipUpdateId))
    {
        Logger().Log(kLogProcess, CLog::kError, "value texts: the engine ",
                     processor.mProcessorInstanceName, " has no tooltip parameters");
        return false;
    }

    for (uint32_t i = 0; i < proxy.GetNbVstParams(mSlot); ++i)
    {
        const ParameterDescriptor& descriptor = proxy.GetDescriptorInSlot(mSlot, i);
        int32_t engineId = -1;
        // Parameters of another processor, and those whose name this engine does not know, get no
        // entry; both text requests later return false for them.
        if (!IsEngineBound(descriptor) || descriptor.mProcessorId != processor.mProcessorId ||
            !mHandler->GetProcessorParamId(descriptor.mProcessorParamName, engineId))
            continue;
        Entry entry;
        entry.mId = ComposeSlotParamId(mSlot, i, false);
        entry.mDescriptor = descriptor;
        // The id comes from this engine instance, so it goes into the entry's own copy of the
        // descriptor. FormatCurrent later names the parameter to the engine by it.
        entry.mDescriptor.mEngineParamId = engineId;
        mEntries.push_back(std::move(entry));
    }
    // The order matters: the references are chosen by their texts at the owner's current values,
    // not at the values the engine started with.
    CatchUp();
    FindReferences();
    Logger().Log(kLogProcess, CLog::kInfo, "value texts: ", mEntries.size(),
                 " parameters bound to ", processor.mProcessorInstanceName);
    return true;
}

EngineValueTexts::Entry* EngineValueTexts::FindEntry(ParamID inId)
{
    for (Entry& entry : mEntries)
        if (entry.mId == inId)
            return &entry;
    return nullptr;
}

// Because mSent starts at -1, the first call sends each entry for which the owner gives a value of
// 0 or more; negative values are passed over. Later calls send differences: with 0.5 at the owner
// and 0.8 left in mSent by a trial, 0.5 goes out again.
void EngineValueTexts::CatchUp()
{
    for (Entry& entry : mEntries)
    {
        const float value = mOwner.GetVstParameterValue(static_cast<int32_t>(entry.mId));
        if (value >= 0.0f && value != entry.mSent)
            SendValue(entry, value);
    }
}

// mSent changes only after the packet was made and handed over, so an owner's value that could not
// be converted is tried again by the next CatchUp.
bool EngineValueTexts::SendValue(Entry& ioEntry, float inValue)
{
    Processor::ParameterPacket packet;
    if (!mHandler->CreateParameterPacket(ioEntry.mDescriptor, inValue, packet))
        return false;
    mHandler->SetParameter(packet.mId, packet.mValue);
    ioEntry.mSent = inValue;
    return true;
}

std::string EngineValueTexts::ReadTooltip()
{
    // The first call passes no buffer and asks for the size; the second fetches the bytes. The
    // upper limit also bounds the allocation below.
    int32_t size = 0;
    if (!mHandler->GetParameterData(mTooltipTextId, nullptr, size) || size <= 0 ||
        size > kMaxTextBytes)
        return std::string();
    // One byte more than the block, so the text ends even when the engine filled every byte.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    if (!mHandler->GetParameterData(mTooltipTextId, buffer.data(), size))
        return std::string();
    // Read as a C string, so bytes after the first zero byte are ignored.
    return TrimRight(buffer.data());
}

// Asks for the text at the value the engine already holds, so mSent stays as it is. All parameters
// share one tooltip, which is why it is read before anything else is asked.
std::string EngineValueTexts::FormatCurrent(const Entry& inEntry)
{
    mHandler->SetParameter(mTooltipUpdateId,
                           static_cast<float>(inEntry.mDescriptor.mEngineParamId));
    return ReadTooltip();
}

// An entry that leaves the tooltip alone reads back the text before it, so a text counts once it
// differs from the candidate's. If entries 0 to 2 read "1 Hz", "1 Hz" and "50 %", entry 1 is
// skipped, entry 2 differs, and entry 0 is asked again. If it repeats "1 Hz", 0 and 2 become the
// references. Without such a pair both positions stay -1 and TextAt works unchecked.
void EngineValueTexts::FindReferences()
{
    int first = -1;
    std::string firstText;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        const std::string text = FormatCurrent(mEntries[i]);
        if (text.empty() || text == firstText)
            continue;
        if (first < 0)
        {
            first = static_cast<int>(i);
            firstText = text;
            continue;
        }
        // This parameter changed the tooltip, so the text is its own; the first one is a
        // reference only if it shows its text again.
        if (FormatCurrent(mEntries[static_cast<std::size_t>(first)]) == firstText)
        {
            mFirstReference = first;
            mSecondReference = static_cast<int>(i);
            return;
        }
        // The old candidate did not repeat its text, so it may have shown a leftover one. The
        // current entry did change the tooltip and takes its place.
        first = static_cast<int>(i);
        firstText = text;
    }
    Logger().Log(kLogProcess, CLog::kWarning,
                 "value texts: no two reference texts; a parameter without text shows the "
                 "previous one");
}

// Puts the first reference's text in the tooltip, sends the value and reads again. Suppose the
// references show "0 dB" and "50 %": a reading of "12 ms" is taken at once, while "0 dB" may be
// the entry's own or left over.
std::string EngineValueTexts::TextAt(Entry& ioEntry, float inValue)
{
    const bool checked = mFirstReference >= 0 && mSecondReference >= 0;
    std::string before;
    if (checked)
        before = FormatCurrent(mEntries[static_cast<std::size_t>(mFirstReference)]);
    if (!SendValue(ioEntry, inValue))
        return std::string();
    std::string text = ReadTooltip();
    if (checked && text == before)
    {
        // With "50 %" now in the tooltip the entry is asked once more. "0 dB" again means that the
        // text is its own; "50 %" means that it wrote nothing, and the result is emptied.
        const std::string second =
            FormatCurrent(mEntries[static_cast<std::size_t>(mSecondReference)]);
        text = FormatCurrent(ioEntry);
        if (text == second)
            text.clear();
    }
    return text;
}

bool EngineValueTexts::GetValueText(ParamID inId, const ParameterDescriptor& inDescriptor,
                                    float inNormalized, std::string& outText)
{
    // NaN and infinity are turned away before they reach the engine. Each false return leaves
    // outText as it was.
    if (!inDescriptor.mDiscreteItems.empty() || !std::isfinite(inNormalized))
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    Entry* entry = FindEntry(inId);
    if (entry == nullptr)
        return false;
    CatchUp();
    std::string text = TextAt(*entry, inNormalized);
    if (text.empty())
        return false;
    outText = std::move(text);
    return true;
}

bool EngineValueTexts::GetValueFromText(ParamID inId, const ParameterDescriptor& inDescriptor,
                                        const std::string& inText, float& outNormalized)
{
    if (!inDescriptor.mDiscreteItems.empty())
        return false;
    // For an empty or blank text find_first_not_of gives npos, for which substr would throw;
    // std::min turns it into the length, and the result is an empty string.
    const std::string typed =
        TrimRight(inText.substr(std::min(inText.find_first_not_of(' '), inText.size())));
    std::lock_guard<std::mutex> lock(mMutex);
    Entry* entry = FindEntry(inId);
    if (entry == nullptr)
        return false;
    // The trials below move this entry alone, so one pass keeps the other parameters at the values
    // read here for the whole search.
    CatchUp();

    // A text the engine shows on the grid is taken as it is (also texts without numbers).
    std::vector<std::vector<double>> gridNumbers(kSearchGrid + 1);
    for (int i = 0; i <= kSearchGrid; ++i)
    {
        // Both ends of the range are tried, 0 and 1 included. If several grid values show the
        // typed text, the lowest wins.
        const float x = static_cast<float>(i) / static_cast<float>(kSearchGrid);
        const std::string text = TextAt(*entry, x);
        if (!text.empty() && text == typed)
        {
            outNormalized = x;
            return true;
        }
        gridNumbers[static_cast<std::size_t>(i)] = ExtractNumbers(text);
    }
    const std::vector<double> numbers = ExtractNumbers(typed);
    if (numbers.empty())
        return false;

    // Otherwise each number that moves with the value is searched in turn (a tune text shows
    // the coarse tune before the fine one, a cutoff text a scale before the hertz); the value
    // whose text shows the typed text, else the one whose numbers are nearest to it, wins.
    std::size_t longest = 0;
    for (const auto& shown : gridNumbers)
        longest = std::max(longest, shown.size());
    std::vector<std::size_t> moving;
    for (std::size_t position = 0; position < longest; ++position)
    {
        // Grid texts giving {1, 20} and {1, 30} have one distinct number at position 0 and two at
        // position 1, so position 1 alone counts as moving.
        std::set<double> distinct;
        for (const auto& shown : gridNumbers)
            if (shown.size() > position)
                distinct.insert(shown[position]);
        if (distinct.size() > 1)
            moving.push_back(position);
    }
    // Nothing moved between the grid points, so the first number is still given a try.
    if (moving.empty())
        moving.push_back(0);

    bool found = false;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t position : moving)
    {
        // A lone typed number may belong to any position, so it is tried at each moving one. When
        // several are typed, each is matched to its own position: {2, 5} skips position 2.
        if (numbers.size() <= position && numbers.size() != 1)
            continue;
        const double target = numbers.size() > position ? numbers[position] : numbers.front();
        auto numberAt = [&](float inValue) {
            const std::vector<double> shown = ExtractNumbers(TextAt(*entry, inValue));
            // NaN marks a text without a number at this position; a 0 could be mistaken for a real
            // reading.
            return shown.size() > position ? shown[position]
                                           : std::numeric_limits<double>::quiet_NaN();
        };
        float candidate = 0.0f;
        if (!FindValueForNumber(numberAt, target, candidate))
            continue;
        const std::string text = TextAt(*entry, candidate);
        if (text == typed)
        {
            outNormalized = candidate;
            return true;
        }
        const std::vector<double> shown = ExtractNumbers(text);
        // Differences are relative to the typed numbers, so large and small ones weigh alike:
        // typed {2, 5} against shown {2, 6} gives 0 + 1/5 = 0.2. The tiny addend avoids a division
        // by zero when a typed number is 0.
        double distance = 0.0;
        for (std::size_t i = 0; i < std::min(shown.size(), numbers.size()); ++i)
            distance += std::fabs(shown[i] - numbers[i]) / (std::fabs(numbers[i]) + 1e-9);
        // On a tie the earlier position keeps its value.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            outNormalized = candidate;
            found = true;
        }
    }
    return found;
}

}  // namespace WrapperLib
}  // namespace Meridane
