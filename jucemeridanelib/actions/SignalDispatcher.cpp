/*
 * Offers slots that pass an incoming signal on to the slots of other objects, to one child picked
 * by index, to all of them, or to one with a fixed number added. Create collects the targets
 * through AddChild and then calls GenerateSlots, which resolves and type-checks every child's slot
 * and registers the slots for the one mode given in the XML. When such a slot fires, its lambda
 * runs one of the transfer templates, and these reach the target through Call. The children must
 * all be added before GenerateSlots, because a child added later would keep an unresolved slot.
 */
#include "jucemeridanelib/actions/SignalDispatcher.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "basictools/log/LogCategories.h"

#include <boost/any.hpp>

#include <cstdlib>
#include <functional>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_int_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_string_int;
using DeclarativeUI::e_void_void;

namespace {

constexpr const char* kClass = "SignalDispatcher.cpp";

using VoidFn = void();
using IntFn = void(int);
using StringFn = void(const std::string&);
using StringIntFn = void(const std::string&, int);

}  // namespace

SignalDispatcher* SignalDispatcher::Create(XmlNode* node, const std::string& title,
                                           DeclarativeUI::UIBuilder& builder)
{
    const std::string mode = RequiredAttribute(node, "slot_transfered", kClass);
    // Text that is not a number gives 0, so no numbered slots are made. Only the two AddIdx modes
    // use this count.
    const int count = std::atoi(OptionalAttribute(node, "nb-generated-slots", "0").c_str());
    // Held by a unique_ptr so that any throw below destroys the half-built dispatcher; release()
    // hands it to the caller only once everything has been checked.
    auto dispatcher = std::make_unique<SignalDispatcher>(title, mode, count);
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string element(child->name(), child->name_size());
        if (element != "target")
            DUI_THROW_AT_FUNCTION("[SIGNAL DISPATCHER] Unknown node " + element);
        const std::string target = RequiredAttribute(child, "title", kClass);
        const DeclarativeUI::Slots* slots = nullptr;
        // Components are searched before actions, so a component hides an action with the same
        // title. An action has to be in the table already when this runs.
        if (DeclarativeUI::SmartComponent* root = builder.GetRootComponent())
            slots = root->FindChildComponent(target, true, 0);
        if (slots == nullptr)
        {
            const auto& actions = builder.GetContext().mActions;
            const auto found = actions.find(target);
            if (found == actions.end() || found->second == nullptr)
                WIDGET_THROW(kClass, "The SignalDispatcher target component " + target +
                                         " has not been found.");
            // Not every action has slots. The cast tells an action without them apart from an
            // unknown title, and each case gets its own message.
            slots = dynamic_cast<const DeclarativeUI::Slots*>(found->second);
            if (slots == nullptr)
                WIDGET_THROW(kClass,
                             "The SignalDispatcher target component " + target + " has no slots.");
        }
        dispatcher->AddChild(slots, target, RequiredAttribute(child, "slot", kClass));
    }
    dispatcher->GenerateSlots();
    return dispatcher.release();
}

SignalDispatcher::SignalDispatcher(const std::string& name, std::string mode, int nbGeneratedSlots)
    : ISmartComponentListener(name),
      mSlotTransfered(std::move(mode)),
      mNbGeneratedSlots(nbGeneratedSlots)
{
}

SignalDispatcher::~SignalDispatcher()
{
    // Runs while mChildren still exists. The registered slots are lambdas that capture this, so no
    // signal may stay connected to them once the object is gone.
    DisconnectIncomingConnections();
}

// Stores only the slot's name; the slot itself is looked up later by CheckChildrenSlots. The
// target pointer is not owned and must not be null.
void SignalDispatcher::AddChild(const DeclarativeUI::Slots* targetSlots,
                                const std::string& targetName, const std::string& slotName)
{
    SignalDispatcherChild child;
    child.mTargetSlots = targetSlots;
    child.mTargetName = targetName;
    child.mSlot.mName = slotName;
    mChildren.push_back(std::move(child));
}

// Replaces each child's bare slot name with the slot found on its target, and refuses one of
// another type. The check matters because Call silently does nothing when the stored function has
// a different signature.
void SignalDispatcher::CheckChildrenSlots(int expectedType, const std::string& signature)
{
    const std::string name = GetListenerName();
    for (SignalDispatcherChild& child : mChildren)
    {
        // Copied first, because GetSlot receives the very struct that holds the name and the error
        // message still needs it.
        const std::string slotName = child.mSlot.mName;
        if (!child.mTargetSlots->GetSlot(slotName, child.mSlot))
            WIDGET_THROW(kClass, "The SignalDispatcher " + name +
                                     " cannot connect to unknown slot " + slotName +
                                     " for component " + child.mTargetName);
        if (child.mSlot.mType != expectedType)
            WIDGET_THROW(kClass, "The SignalDispatcher " + name + " should connect to a slot " +
                                     signature + " for component " + child.mTargetName);
    }
}

// Each branch checks the children against the signature they will be called with, which differs
// from that of the slot registered here: the transfer modes take an extra index and remove it, the
// AddIdx modes add one.
void SignalDispatcher::GenerateSlots()
{
    const std::string& mode = mSlotTransfered;
    const std::string name = GetListenerName();
    const bool indexed = mode == "Void_AddIdx" || mode == "String_AddIdx";
    // The number added is that of the slot, not of a child, so there would be no way to choose
    // between several children.
    if (indexed && mChildren.size() > 1)
        WIDGET_THROW(kClass, "The SignalDispatcher " + name +
                                 " cannot have more than one child for slot " + mode);
    // A numbered mode without its target would call into an empty list: refused here.
    if (indexed && mChildren.empty() && mNbGeneratedSlots > 0)
        WIDGET_THROW(kClass, "The SignalDispatcher " + name + " has no target for slot " + mode);

    if (mode == "TransfertVoidToChildren")
    {
        CheckChildrenSlots(e_void_void, "void(void)");
        // The incoming int only selects the child and is not passed on: 1 calls the second child's
        // slot without arguments.
        RegisterSlot<IntFn>(mode, e_void_int,
                            [this](int index) { TransfertToChild<VoidFn>(index); });
    }
    else if (mode == "TransfertIntToChildren")
    {
        CheckChildrenSlots(e_void_int, "void(int)");
        // The signal carries the value first and the child index second, while TransfertToChild
        // wants the index first. An incoming (7, 1) calls the second child's slot with 7.
        RegisterSlot<void(int, int)>(mode, e_void_int_int, [this](int value, int index) {
            TransfertToChild<IntFn>(index, value);
        });
    }
    else if (mode == "TransfertStringToChildren")
    {
        CheckChildrenSlots(e_void_string, "void(string)");
        RegisterSlot<StringIntFn>(mode, e_void_string_int,
                                  [this](const std::string& text, int index) {
                                      TransfertToChild<StringFn>(index, text);
                                  });
    }
    else if (mode == "Void_AddIdx")
    {
        CheckChildrenSlots(e_void_int, "void(int)");
        // A count of 3 registers Void_AddIdx_0, Void_AddIdx_1 and Void_AddIdx_2. The lambda
        // captures i by value, so each slot keeps its own number and sends it to the single child.
        for (int i = 0; i < mNbGeneratedSlots; ++i)
            RegisterSlot<VoidFn>(mode + "_" + std::to_string(i), e_void_void,
                                 [this, i] { TransfertWithIdx<IntFn>(i); });
    }
    else if (mode == "String_AddIdx")
    {
        CheckChildrenSlots(e_void_string_int, "void(string,int)");
        // Same numbering as above, but the text is kept: a string arriving at String_AddIdx_2
        // reaches the child as (text, 2).
        for (int i = 0; i < mNbGeneratedSlots; ++i)
            RegisterSlot<StringFn>(mode + "_" + std::to_string(i), e_void_string,
                                   [this, i](const std::string& text) {
                                       TransfertWithIdx<StringIntFn>(text, i);
                                   });
    }
    else if (mode == "SignalAllVoid")
    {
        CheckChildrenSlots(e_void_void, "void(void)");
        // In the three SignalAll modes an empty child list is accepted, and the slot then has no
        // effect.
        RegisterSlot<VoidFn>(mode, e_void_void, [this] { SignalAllChildren<VoidFn>(); });
    }
    else if (mode == "SignalAllInt")
    {
        CheckChildrenSlots(e_void_int, "void(int)");
        RegisterSlot<IntFn>(mode, e_void_int,
                            [this](int value) { SignalAllChildren<IntFn>(value); });
    }
    else if (mode == "SignalAllString")
    {
        CheckChildrenSlots(e_void_string, "void(string)");
        RegisterSlot<StringFn>(mode, e_void_string, [this](const std::string& text) {
            SignalAllChildren<StringFn>(text);
        });
    }
    else
    {
        WIDGET_THROW(kClass, "The SignalDispatcher " + name + " cannot handle slot " + mode);
    }
}

// Signature must be spelled exactly as the target registered it, including const std::string& for
// text, since any_cast matches the exact type.
template <typename Signature, typename... Args>
void SignalDispatcher::Call(const SignalDispatcherChild& child, Args&&... args)
{
    // The pointer form of any_cast returns null on a mismatch instead of throwing. The second half
    // of the test avoids calling an empty std::function, which would throw.
    const auto* function = boost::any_cast<std::function<Signature>>(&child.mSlot.mHolder);
    if (function != nullptr && *function)
        (*function)(std::forward<Args>(args)...);
}

void SignalDispatcher::LogBadIndex(int index) const
{
    DUI_LOG_LOCATED(kLogGui, CLog::kError, "The SignalDispatcher ", GetListenerName(),
                    " doesnt have children index ", index);
}

template <typename Signature, typename... Args>
void SignalDispatcher::TransfertToChild(int index, Args&&... args)
{
    // The index comes from the signal at run time, so it cannot be checked when the slots are
    // built. A bad one is logged and dropped, and with 2 children only 0 and 1 pass.
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
    {
        LogBadIndex(index);
        return;
    }
    Call<Signature>(mChildren[static_cast<std::size_t>(index)], std::forward<Args>(args)...);
}

template <typename Signature, typename... Args>
void SignalDispatcher::SignalAllChildren(Args&&... args)
{
    // The arguments are passed on without std::forward, because forwarding could let the first
    // child move from a value the next ones still need.
    for (const SignalDispatcherChild& child : mChildren)
        Call<Signature>(child, args...);
}

template <typename Signature, typename... Args>
void SignalDispatcher::TransfertWithIdx(Args&&... args)
{
    // GenerateSlots allows at most one child in the numbered modes, so front() is the only target.
    if (!mChildren.empty())
        Call<Signature>(mChildren.front(), std::forward<Args>(args)...);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
