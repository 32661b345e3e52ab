#pragma once
// The "signal_dispatcher" action: forwards every call of its own slots to the slots of its
// "target" children (components, or actions built before it).
//
//   <signal_dispatcher title="Pages" slot_transfered="TransfertIntToChildren">
//     <target title="PageA" slot="SetValue"/> <target title="PageB" slot="SetValue"/>
//   </signal_dispatcher>
//   <connect src="Tabs" signal="ValueWithIdx" dest="Pages" slot="TransfertIntToChildren"/>
//
// Modes ("slot_transfered"), the slots registered here and the target slots they need:
//   TransfertVoidToChildren    (int index)             -> child[index]: void(void)
//   TransfertIntToChildren     (int value, int index)  -> child[index]: void(int)
//   TransfertStringToChildren  (text, int index)       -> child[index]: void(string)
//   Void_AddIdx                Void_AddIdx_<i> ()      -> the one child: void(int) with i
//   String_AddIdx              String_AddIdx_<i> (text)-> the one child: void(string,int)
//   SignalAllVoid / SignalAllInt / SignalAllString     -> every child in order, same arguments
// The numbered modes register "nb-generated-slots" slots and need exactly one target. Every
// target and its slot's type are checked at build; a bad description throws CException.
// Targets' slot functions are copied at build; the builder owns every target and destroys them
// with the dispatcher.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

struct SignalDispatcherChild
{
    const DeclarativeUI::Slots* mTargetSlots = nullptr;
    std::string mTargetName;
    DeclarativeUI::SignalSlotInfo mSlot;
};

class SignalDispatcher : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    static SignalDispatcher* Create(XmlNode* node, const std::string& title,
                                    DeclarativeUI::UIBuilder& builder);

    SignalDispatcher(const std::string& name, std::string mode, int nbGeneratedSlots);
    ~SignalDispatcher() override;

    void AddChild(const DeclarativeUI::Slots* targetSlots, const std::string& targetName,
                  const std::string& slotName);
    // Checks the children against the mode and registers the dispatcher's slots.
    void GenerateSlots();
    void CheckChildrenSlots(int expectedType, const std::string& signature);

    // One child by index; an index outside the children is logged and calls nothing.
    template <typename Signature, typename... Args>
    void TransfertToChild(int index, Args&&... args);
    // Every child in order.
    template <typename Signature, typename... Args>
    void SignalAllChildren(Args&&... args);
    // The single child, the index added last.
    template <typename Signature, typename... Args>
    void TransfertWithIdx(Args&&... args);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }

    const std::vector<SignalDispatcherChild>& GetChildren() const { return mChildren; }

private:
    template <typename Signature, typename... Args>
    static void Call(const SignalDispatcherChild& child, Args&&... args);
    void LogBadIndex(int index) const;

    std::string mSlotTransfered;
    int mNbGeneratedSlots;
    std::vector<SignalDispatcherChild> mChildren;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
