#pragma once
// The two scrolling toggle lists of the settings panel: the open device's output channel pairs
// (OutputChanSelectorList) and the MIDI inputs (MidiDeviceSelectorList). A row shows a name and
// a check square: an empty grey square when off, a white square with a tick through it when on.
// A click switches that pair or input through the device manager and the list writes its own
// keys of "standalone.pref" at once. The base, a juce::Viewport, owns and places the rows (20
// pixels each, at most three shown, a vertical scroll bar when needed) and asks the panel (its
// parent, DeviceSelector) to lay out again after every rebuild.
//
// Output pairs: pair i is device output channels 2i and 2i + 1; an odd last channel is a pair of
// its own. A click switches the clicked pair and keeps the other active pairs; the last active
// pair cannot be switched off.
//
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace juce {
class PropertiesFile;
}

namespace Meridane {
namespace Standalone {

class HostIOManager;
class SelectorList;

class SelectorListItem : public juce::Component
{
public:
    static constexpr int kHeight = 20;

    explicit SelectorListItem(SelectorList& inOwner);
    ~SelectorListItem() override;

    int GetId() const { return mIndex; }
    void SetId(int inIndex) { mIndex = inIndex; }
    bool IsOn() const { return mOn; }
    void SetOn(bool inOn);
    juce::String GetName() const { return mLabel.getText(); }
    void SetName(const juce::String& inName);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    bool mOn = false;
    int mIndex = 0;
    juce::Label mLabel;
    SelectorList& mOwner;
};

class SelectorList : public juce::Viewport
{
public:
    SelectorList(const juce::String& inName, juce::PropertiesFile* inPrefs);
    ~SelectorList() override;

    // Once; a second, different manager is a programming error (logged).
    void SetIOManager(HostIOManager* inManager);
    // Rebuilds every row from the manager, then the panel lays out again.
    void RefreshItems();
    // Places the list; a height of 0 shows up to three rows.
    void SetListBounds(int inX, int inY, int inWidth, int inHeight);

    int GetRowCount() const { return static_cast<int>(mRows.size()); }
    SelectorListItem* GetRow(int inIndex) const;

    virtual void OnItemClicked(SelectorListItem& inRow) = 0;
    virtual int GetItemCount() = 0;
    virtual void SavePreferences() = 0;
    virtual juce::String GetItemName(int inIndex) = 0;
    virtual bool IsItemEnabled(int inIndex) = 0;

    void paint(juce::Graphics& g) override;

protected:
    juce::Component mContent;
    HostIOManager* mManager = nullptr;
    juce::PropertiesFile* mPrefs;
    std::vector<std::unique_ptr<SelectorListItem>> mRows;
};

class MidiDeviceSelectorList : public SelectorList
{
public:
    using SelectorList::SelectorList;

    void OnItemClicked(SelectorListItem& inRow) override;
    int GetItemCount() override;
    void SavePreferences() override;
    juce::String GetItemName(int inIndex) override;
    bool IsItemEnabled(int inIndex) override;
};

class OutputChanSelectorList : public SelectorList
{
public:
    using SelectorList::SelectorList;

    // "Speakers 1" and "Speakers 2" give "Speakers 1 + 2"; "Left" and "Right" give
    // "Left + Right"; "Out" and "Out 2" give "Out + Out 2".
    static juce::String MakePairName(const juce::String& inFirst, const juce::String& inSecond);

    // Back to the device's default output channels; "OutputChannels" removed.
    void ResetOutputChannels();

    void OnItemClicked(SelectorListItem& inRow) override;
    int GetItemCount() override;
    void SavePreferences() override;
    juce::String GetItemName(int inIndex) override;
    bool IsItemEnabled(int inIndex) override;

private:
    juce::StringArray ChannelNames() const;
};

}  // namespace Standalone
}  // namespace Meridane
