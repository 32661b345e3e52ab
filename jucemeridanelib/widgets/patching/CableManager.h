#pragma once
// CableManager ("cablemanager"): the patch panel. Its descendants named "<name> In <i>"
// (CableInput) and "<name> Out <j>" (CableOutput), counted from 1, are its sockets; it draws a
// simulated hanging cable (CablePhysics) from every connected input to its output. Nothing of
// the patching is stored here: input i is bound to the i-th discrete parameter, and its item k
// says where it is plugged: k at or below the none index ("none-index", 0 or above) is not
// connected, a higher k is the output whose "out-target" is item k of the first parameter's item
// list. Connecting writes k / (n - 1), disconnecting none index / (n - 1), each write inside one
// edit gesture of its own.
//
// The mouse: a drag from an unconnected input or from an output draws a cable to the pointer and
// connects on a drop over the other kind of socket; a drag from a connected input pulls its
// cable off (disconnecting at once) and plugs it into the input it is dropped on. A drop
// elsewhere, or on a socket's child, connects nothing. A right click on an output offers the
// inputs of each "input-submenu" and "Remove Connections". Hiding a socket while the manager is
// shown disconnects it: a hidden input's parameter is set to the none index, plugged or not, and
// a hidden output unplugs every input on it. No drag or menu writes while MIDI learn holds one of the parameters.
//
// A 25 ms timer steps the visible cables; the pointer is their finger ("finger_active") or
// fades the cable it rests on. The physics attributes ("gravity", "air_damping",
// "spring_strength", "delta_time", "mass", "finger_size", "finger_strength", "spring_damping",
// "cable_tension") are refused when not finite, with a delta time of 0 or below or a negative
// mass.
//
// Message thread only.
#include "jucemeridanelib/widgets/MillisecondClock.h"
#include "jucemeridanelib/widgets/patching/CablePhysics.h"
#include "jucemeridanelib/widgets/patching/CableSockets.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class CableManager : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     private juce::Timer
{
public:
    static constexpr int kTimerMilliseconds = 25;
    static constexpr int kRemoveResult = 2;
    static constexpr int kInputResult = 10;
    // The colour of a dragged cable whose input stands at an item without an output socket.
    static constexpr juce::uint32 kDefaultCableColour = 0xFF808080u;

    enum class DragState
    {
        kIdle = 0,
        kFromFreeInput = 1,
        kPulledOff = 2,
        kFromOutput = 3,
    };

    CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<ParamId>& ids, int nbInputs, int nbOutputs, int noneIndex,
                 const CablePhysicsSettings& settings);
    ~CableManager() override;
    static CableManager* Create(XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder);

    void AddInputSubMenu(const std::string& title, const std::string& order);

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    // Places, colours and shows or hides the cable of slot i.
    void UpdateCable(int slot);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* component,
                                           bool showing) override;

    // One timer tick at the clock's time (the timer's callback).
    void Tick();
    // The clock of the ticks (the steady clock by default); tests step their own.
    void SetClock(MillisecondClock clock) { mClock = std::move(clock); }
    // The output menu of the output at item k.
    DeclarativeUI::MenuDescription BuildOutputMenu(int item);

    // Connection state: the item slot i's parameter selects; the output (item) it is plugged
    // into, -1 when not connected.
    int GetItem(int slot);
    int GetConnectedOutput(int slot);
    CablePhysics* GetCable(int slot) const;
    CablePhysics& GetDragCable() { return *mDragCable; }
    DragState GetDragState() const { return mDragState; }
    CablePhysicsSettings& GetSettings() { return mSettings; }
    const std::vector<CableSubMenu>& GetInputSubMenus() const { return mInputSubMenus; }
    CableInput* GetInput(int slot) const;
    CableOutput* GetOutput(int item) const;

private:
    void timerCallback() override { Tick(); }
    int SlotOf(const juce::Component* component) const;
    int ItemOf(const juce::Component* component) const;
    juce::Point<int> Centre(const juce::Component& socket) const;
    juce::Point<int> PointerIn(const DeclarativeUI::SmartComponent& socket,
                               const juce::MouseEvent& event) const;
    // Writes item k to slot i inside one gesture, within 0..1.
    void WriteItem(int slot, int item);
    void Connect(int slot, int item) { WriteItem(slot, item); }
    void Disconnect(int slot) { WriteItem(slot, mNoneIndex); }
    void DisconnectOutput(int item);
    void SetBorders(bool inputs, bool outputs);
    bool AnyLearning();
    // The manager and its ancestors all have their visible flag on.
    bool IsShownInTree() const;

    std::vector<ParamId> mParamIds;
    int mNbInputs;
    int mNbOutputs;
    int mNoneIndex;
    int mDragOutput;
    DragState mDragState = DragState::kIdle;
    CablePhysicsSettings mSettings;
    std::vector<std::unique_ptr<CablePhysics>> mCables;
    std::unique_ptr<CablePhysics> mDragCable;
    std::vector<CableInput*> mInputs;
    // Indexed by item position, as long as the item list.
    std::vector<CableOutput*> mOutputs;
    std::vector<CableSubMenu> mInputSubMenus;
    MillisecondClock mClock;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
