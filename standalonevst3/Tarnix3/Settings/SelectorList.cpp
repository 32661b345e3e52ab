/*
 * Builds the rows of a toggle list from the device manager and turns clicks back into manager
 * calls. RefreshItems asks the derived list for a count, names and states; a click goes from the
 * row to its owner's OnItemClicked, which changes the manager and then saves. The MIDI list flips
 * the clicked row itself, while the output list rebuilds its rows. Without a manager both lists
 * are empty, so SetIOManager comes before the first useful RefreshItems.
 */
#include "standalonevst3/Tarnix3/Settings/SelectorList.h"

#include "standalonevst3/Tarnix3/Devices/HostIOManager.h"
#include "standalonevst3/Tarnix3/Devices/StandalonePrefs.h"
#include "standalonevst3/Tarnix3/Settings/DeviceSelector.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace Standalone {

namespace {

const juce::Colour kListBackground(0xff181818);
constexpr int kMaxChannels = 256;
constexpr float kTickThickness = 2.0f;

}  // namespace

// --- SelectorListItem ---------------------------------------------------------------------------

SelectorListItem::SelectorListItem(SelectorList& inOwner) : mOwner(inOwner)
{
    mLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(mLabel);
    // The label covers most of the row and takes the mouse there, so the row listens to it;
    // otherwise only clicks beside the label would count.
    mLabel.addMouseListener(this, true);
}

SelectorListItem::~SelectorListItem()
{
    mLabel.removeMouseListener(this);
}

void SelectorListItem::SetOn(bool inOn)
{
    mOn = inOn;
    repaint();
}

void SelectorListItem::SetName(const juce::String& inName)
{
    mLabel.setText(inName, juce::dontSendNotification);
    repaint();
}

void SelectorListItem::mouseDown(const juce::MouseEvent&)
{
    // Nothing may follow this call: an output list rebuilds its rows in it, which destroys this
    // row.
    mOwner.OnItemClicked(*this);
}

void SelectorListItem::paint(juce::Graphics& g)
{
    g.fillAll(kListBackground);
    const juce::Rectangle<float> square(8.0f, 5.0f, 12.0f, 12.0f);
    if (mOn)
    {
        g.setColour(juce::Colours::white);
        g.fillRoundedRectangle(square, 2.0f);
        // The tick, in the list's ground, through the white square.
        juce::Path tick;
        tick.startNewSubPath(square.getRelativePoint(0.22f, 0.52f));
        tick.lineTo(square.getRelativePoint(0.42f, 0.74f));
        tick.lineTo(square.getRelativePoint(0.80f, 0.27f));
        g.setColour(kListBackground);
        g.strokePath(tick, juce::PathStrokeType(kTickThickness, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
    else
    {
        g.setColour(juce::Colours::grey);
        g.drawRoundedRectangle(square, 2.0f, 1.0f);
    }
}

void SelectorListItem::resized()
{
    const float width = static_cast<float>(getWidth());
    mLabel.setBounds(static_cast<int>(0.15f * width), 0, static_cast<int>(0.8f * width),
                     getHeight());
}

// --- SelectorList -------------------------------------------------------------------------------

SelectorList::SelectorList(const juce::String& inName, juce::PropertiesFile* inPrefs)
    : juce::Viewport(inName), mPrefs(inPrefs)
{
    // False leaves ownership here, as mContent is a member that the viewport must not delete.
    setViewedComponent(&mContent, false);
    setScrollBarsShown(true, false, true, false);
}

SelectorList::~SelectorList()
{
    mRows.clear();
    setViewedComponent(nullptr, false);
}

void SelectorList::SetIOManager(HostIOManager* inManager)
{
    // A null after a manager is logged too; the same manager again is not. The new pointer is
    // stored either way.
    if (mManager != nullptr && mManager != inManager)
        CSingleton<CLog>::GetInstance()->Log("deprecated_printf ", CLog::kError,
                                             "assert fail  => false");
    mManager = inManager;
}

SelectorListItem* SelectorList::GetRow(int inIndex) const
{
    return inIndex >= 0 && inIndex < GetRowCount() ? mRows[static_cast<size_t>(inIndex)].get()
                                                   : nullptr;
}

void SelectorList::RefreshItems()
{
    const int count = GetItemCount();
    // Clearing destroys the old rows, so pointers taken from GetRow end here.
    mRows.clear();
    for (int i = 0; i < count; ++i)
    {
        auto row = std::make_unique<SelectorListItem>(*this);
        mContent.addChildComponent(*row);
        row->SetName(GetItemName(i));
        row->SetOn(IsItemEnabled(i));
        row->setVisible(true);
        row->setBounds(1, 1 + SelectorListItem::kHeight * i, getWidth() - 2,
                       SelectorListItem::kHeight);
        // The id is the index in the manager's order; the output list uses it as the pair number.
        row->SetId(i);
        mRows.push_back(std::move(row));
    }
    if (auto* panel = dynamic_cast<DeviceSelector*>(getParentComponent()))
        panel->LayoutControls();
    repaint();
}

void SelectorList::SetListBounds(int inX, int inY, int inWidth, int inHeight)
{
    const int rows = GetRowCount();
    mContent.setSize(inWidth, SelectorListItem::kHeight * rows);
    for (int i = 0; i < rows; ++i)
        mRows[static_cast<size_t>(i)]->setBounds(1, SelectorListItem::kHeight * i + 1, inWidth - 2,
                                                 SelectorListItem::kHeight);
    // One row gives 22 pixels, three or more give 62; the extra 2 leave room for the border.
    const int height =
        inHeight == 0 ? juce::jmin(rows, 3) * SelectorListItem::kHeight + 2 : inHeight;
    setBounds(inX, inY, inWidth + getScrollBarThickness(), height);
}

void SelectorList::paint(juce::Graphics& g)
{
    g.fillAll(kListBackground);
    g.setColour(juce::Colours::black);
    g.drawRect(getLocalBounds(), 1);
}

// --- MidiDeviceSelectorList ---------------------------------------------------------------------

int MidiDeviceSelectorList::GetItemCount()
{
    return mManager != nullptr ? mManager->GetMidiInputs().GetNames().size() : 0;
}

juce::String MidiDeviceSelectorList::GetItemName(int inIndex)
{
    return mManager != nullptr ? mManager->GetMidiInputs().GetNames()[inIndex] : juce::String();
}

bool MidiDeviceSelectorList::IsItemEnabled(int inIndex)
{
    return mManager != nullptr && mManager->GetMidiInputs().IsEnabled(GetItemName(inIndex));
}

void MidiDeviceSelectorList::OnItemClicked(SelectorListItem& inRow)
{
    if (mManager == nullptr)
        return;
    const bool on = inRow.IsOn();
    // The row flips only when the manager accepts, so a refused input keeps its old state.
    if (mManager->SetMidiInputEnabled(inRow.GetName(), !on, true))
        inRow.SetOn(!on);
    SavePreferences();
    repaint();
}

void MidiDeviceSelectorList::SavePreferences()
{
    if (mPrefs == nullptr)
        return;
    juce::StringArray enabled;
    // The rows are the source here, not the manager, so they must have been built first: with no
    // rows an empty list is written.
    for (const auto& row : mRows)
        if (row->IsOn())
            enabled.add(row->GetName());
    WriteMidiInputs(*mPrefs, enabled);
}

// --- OutputChanSelectorList ---------------------------------------------------------------------

juce::String OutputChanSelectorList::MakePairName(const juce::String& inFirst,
                                                  const juce::String& inSecond)
{
    int common = 0;
    // Finds the longest common beginning, ignoring case, that is shorter than the first name.
    // "Left 10" and "Left 11" share "Left 1", 6 characters.
    for (int length = inFirst.length() - 1; length > 0; --length)
        if (inFirst.substring(0, length).equalsIgnoreCase(inSecond.substring(0, length)))
        {
            common = length;
            break;
        }
    // Backs up to just after a space so that no word or number is cut: the 6 become 5, and the
    // result is "Left 10 + 11", not "Left 10 + 1".
    while (common > 0 && !juce::CharacterFunctions::isWhitespace(inFirst[common - 1]))
        --common;
    return inFirst.trim() + " + " + inSecond.substring(common).trim();
}

juce::StringArray OutputChanSelectorList::ChannelNames() const
{
    juce::AudioIODevice* device = mManager != nullptr ? mManager->getCurrentAudioDevice() : nullptr;
    return device != nullptr ? device->getOutputChannelNames() : juce::StringArray();
}

int OutputChanSelectorList::GetItemCount()
{
    if (mManager == nullptr || mManager->getCurrentAudioDevice() == nullptr)
        return 0;
    return (ChannelNames().size() + 1) / 2;
}

// With 5 channels, index 1 joins channels 2 and 3, index 2 is channel 4 alone, and index 3 gives
// an empty name.
juce::String OutputChanSelectorList::GetItemName(int inIndex)
{
    const juce::StringArray names = ChannelNames();
    const int count = names.size();
    if (count == 2 * inIndex + 1)
        return names[2 * inIndex].trim();
    if (2 * inIndex < count - 1)
        return MakePairName(names[2 * inIndex], names[2 * inIndex + 1]);
    return {};
}

bool OutputChanSelectorList::IsItemEnabled(int inIndex)
{
    if (mManager == nullptr || mManager->getCurrentAudioDevice() == nullptr)
        return false;
    const int count = ChannelNames().size();
    const juce::BigInteger channels = mManager->getAudioDeviceSetup().outputChannels;
    if (count == 2 * inIndex + 1)
        return channels[2 * inIndex];
    // One active channel is enough to show the pair as on; a click on another row then activates
    // both.
    if (2 * inIndex < count - 1)
        return channels[2 * inIndex] || channels[2 * inIndex + 1];
    return false;
}

void OutputChanSelectorList::OnItemClicked(SelectorListItem& inRow)
{
    int active = 0;
    for (const auto& row : mRows)
        active += row->IsOn() ? 1 : 0;
    if (mManager == nullptr || inRow.GetId() >= GetRowCount() || (inRow.IsOn() && active <= 1))
        return;
    juce::AudioDeviceManager::AudioDeviceSetup setup = mManager->getAudioDeviceSetup();
    // With the default flag set, the device manager would choose the channels itself and ignore
    // the bits below.
    setup.useDefaultOutputChannels = false;
    // The other pairs keep their state; only the clicked one switches.
    juce::BigInteger pairs;
    for (const auto& row : mRows)
        pairs.setBit(row->GetId(), row.get() == &inRow ? !row->IsOn() : row->IsOn());
    // Both channels of a pair copy its bit: pairs 0 and 2 give channels 0, 1, 4 and 5. Channels
    // past the last row are cleared, up to 255.
    for (int channel = 0; channel < kMaxChannels; ++channel)
        setup.outputChannels.setBit(channel, pairs[channel / 2]);
    mManager->setAudioDeviceSetup(setup, true);
    // Rereads the manager, so the rows show the setup it holds now, whatever became of the
    // request. inRow is destroyed here and must not be used afterwards.
    RefreshItems();
    SavePreferences();
}

void OutputChanSelectorList::SavePreferences()
{
    if (mPrefs != nullptr && mManager != nullptr)
        WriteOutputChannels(*mPrefs, mManager->getAudioDeviceSetup().outputChannels);
}

// The rows are not rebuilt here and show the old pairs until the next RefreshItems. The saved
// channels are removed even without a manager.
void OutputChanSelectorList::ResetOutputChannels()
{
    if (mManager != nullptr)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup = mManager->getAudioDeviceSetup();
        setup.useDefaultOutputChannels = true;
        mManager->setAudioDeviceSetup(setup, true);
    }
    if (mPrefs != nullptr)
        RemoveOutputChannels(*mPrefs);
}

}  // namespace Standalone
}  // namespace Meridane
