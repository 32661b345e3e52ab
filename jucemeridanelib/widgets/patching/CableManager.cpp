/*
 * Connects input sockets to output sockets with animated cables, where each input owns one
 * discrete parameter and the selected item names the output. UpdateAfterChildrenLoading finds the
 * sockets and fills the tables the rest depends on: inputs and cables are indexed by parameter
 * slot, outputs by item position. Socket mouse events run a small drag state machine or a menu,
 * and both end in connecting or disconnecting a slot. Cables are drawn from the parameter's
 * current item, not from a stored connection, and Tick animates them with physics settings they
 * all share.
 */
#include "jucemeridanelib/widgets/patching/CableManager.h"

#include "jucemeridanelib/widgets/EditGesture.h"
#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/MouseState.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <boost/any.hpp>

#include <algorithm>
#include <chrono>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::CableManager;
namespace Utils = DeclarativeUI::UIBuilderUtils;
using DeclarativeUI::MenuDescription;
using DeclarativeUI::MenuEntry;
constexpr const char* kClassName = "CableManager";

// A steady clock does not jump when the system time is changed. The cast keeps the low 32 bits of
// the millisecond count, which therefore wraps after 2^32 ms, about 49.7 days.
MillisecondClock SteadyClock()
{
    return [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<juce::uint32>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    };
}

CablePhysicsSettings ReadSettings(const XmlNode* node, const std::string& element)
{
    CablePhysicsSettings settings;
    // Takes the setter as a member pointer so that one lambda serves every real attribute. An
    // absent attribute leaves the default of CablePhysicsSettings in place.
    auto real = [node](const char* name, void (CablePhysicsSettings::*set)(double),
                       CablePhysicsSettings& to) {
        if (const XmlAttribute* found = node->first_attribute(name))
            (to.*set)(static_cast<double>(ParseStrictReal(AttributeValue(*found))));
    };
    real(Names::kGravity, &CablePhysicsSettings::SetGravity, settings);
    real(Names::kSpringDamping, &CablePhysicsSettings::SetSpringDamping, settings);
    real(Names::kAirDamping, &CablePhysicsSettings::SetAirDamping, settings);
    real(Names::kSpringStrength, &CablePhysicsSettings::SetSpringStrength, settings);
    real(Names::kDeltaTime, &CablePhysicsSettings::SetDeltaTime, settings);
    if (const XmlAttribute* found = node->first_attribute(Names::kFingerActive))
        settings.SetFingerActive(GetBoolAttribute(found, element));
    real(Names::kFingerSize, &CablePhysicsSettings::SetFingerSize, settings);
    real(Names::kFingerStrength, &CablePhysicsSettings::SetFingerStrength, settings);
    real(Names::kCableTension, &CablePhysicsSettings::SetCableTension, settings);
    real(Names::kMass, &CablePhysicsSettings::SetMass, settings);
    // Checked once after all attributes are applied, so the values are judged together and not in
    // the order they were read.
    const std::string problem = settings.Problem();
    if (!problem.empty())
        WIDGET_THROW(kClassName, "Cable Manager - Invalid cable physics: " + problem);
    return settings;
}

void EmitDraggedY(DeclarativeUI::SmartComponent& component, int y)
{
    DeclarativeUI::SignalSlotInfo info;
    if (!component.GetSignal("ComponentDraggedY", info))
        return;
    // The pointer form of any_cast yields null when the holder has another type, so a signal with
    // a different signature is skipped without an exception.
    if (auto* const* signal = boost::any_cast<DeclarativeUI::SignalVoidInt*>(&info.mHolder))
        (**signal)(y);
}

}  // namespace

CableManager::CableManager(const std::string& name,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<ParamId>& ids, int nbInputs, int nbOutputs,
                           int noneIndex, const CablePhysicsSettings& settings)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, ids, this),
      mParamIds(ids),
      mNbInputs(nbInputs),
      mNbOutputs(nbOutputs),
      mNoneIndex(noneIndex),
      mDragOutput(noneIndex),
      mSettings(settings),
      mClock(SteadyClock())
{
    // Every cable receives the address of the manager's own settings copy, not of the constructor
    // argument. A finger position written there by Tick is thus visible to all of them at once.
    mDragCable = std::make_unique<CablePhysics>("Current Cable", 0.0, 0.0, 0.0, 0.0, &mSettings);
    // One input per parameter is what lets a slot number index mParamIds, mInputs and mCables
    // alike.
    if (static_cast<std::size_t>(nbInputs) != ids.size() || nbInputs < 0)
        WIDGET_THROW(kClassName,
                     "Cable Manager - The number of cable inputs does not match the "
                     "number of parameters");
    // Disconnecting writes the none index as a value: below 0 it would leave 0..1.
    if (noneIndex < 0)
        WIDGET_THROW(kClassName, "Cable Manager - The none index must be 0 or above, not " +
                                     std::to_string(noneIndex));
    // Connections are read as a discrete index and written as a fraction of the item count, which
    // only makes sense for discrete parameters.
    for (ParamId id : ids)
        CheckParamIsDiscrete(id);
    // addChildComponent adds the child without showing it, so the drag cable stays hidden until a
    // drag starts.
    addChildComponent(mDragCable->GetStyle());
    mDragCable->SetFingerActive(true);
}

CableManager::~CableManager()
{
    // The timer stops first so that no tick reaches a manager being torn down. The sockets then
    // drop their pointer to this listener; null entries are slots or items that no socket has
    // filled.
    stopTimer();
    for (CableInput* input : mInputs)
        if (input != nullptr)
            input->RemoveListener(this);
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
            output->RemoveListener(this);
    DisconnectIncomingConnections();
}

CableManager* CableManager::Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const int nbInputs = RequiredLeadingInt(node, Names::kNbInputs, kClassName);
    const int nbOutputs = RequiredLeadingInt(node, Names::kNbOutputs, kClassName);
    const int noneIndex = RequiredLeadingInt(node, Names::kNoneIndex, kClassName);
    const CablePhysicsSettings settings = ReadSettings(node, EditorNames::Elements::kCableManager);
    // The unique_ptr frees the manager if a later step throws, such as reading a submenu's order;
    // release hands ownership to the caller.
    auto manager =
        std::make_unique<CableManager>(name, context.mParamControllerGenerator, params.mIds,
                                       nbInputs, nbOutputs, noneIndex, settings);
    manager->InitMidiAssignables(builder.GetMidiAssignmentManager(), manager.get());
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (std::string(child->name(), child->name_size()) != Names::kInputSubmenu)
            continue;
        const XmlNode* style = Utils::GetPredefinedStyle(child->first_attribute("predefined-style"),
                                                         context.mPredefinedStyles);
        const XmlAttribute* title = Utils::GetAttribute("title", child, style);
        const XmlAttribute* order = Utils::GetAttribute("display-order", child, style);
        // A submenu lacking its title or order, both on the element and in its predefined style,
        // is left out without an error.
        if (title != nullptr && order != nullptr)
            manager->AddInputSubMenu(AttributeValue(*title), AttributeValue(*order));
    }
    return manager.release();
}

void CableManager::AddInputSubMenu(const std::string& title, const std::string& order)
{
    // The first parameter's item count stands for all of them; without parameters there is no
    // controller to ask.
    const int items = mParamIds.empty() ? 0 : GetParameterController(mParamIds[0])->GetNbItems();
    mInputSubMenus.push_back(
        {title, ReadSubMenuOrder(order, GetComponentName(), items, mParamIds.size(), kClassName)});
}

void CableManager::UpdateAfterChildrenLoading()
{
    startTimer(kTimerMilliseconds);
    const std::string base = GetComponentName();
    // Both tables get their full size before the search, because sockets may fill the slots in any
    // order.
    mInputs.assign(static_cast<std::size_t>(mNbInputs), nullptr);
    mCables.clear();
    mCables.resize(static_cast<std::size_t>(mNbInputs));
    for (int i = 1; i <= mNbInputs; ++i)
    {
        const std::string searched = base + Names::kInText + std::to_string(i);
        auto* input = dynamic_cast<CableInput*>(FindChildComponent(searched, true, 0));
        if (input == nullptr)
            WIDGET_THROW(kClassName, "Cable Manager - Cable input not found: " + searched);
        const auto at = std::find(mParamIds.begin(), mParamIds.end(), input->GetParamId());
        if (at == mParamIds.end())
            WIDGET_THROW(kClassName, "Cable Manager - Param id for cable input: " + searched +
                                         " not found in the cable manager param list");
        // The slot comes from the parameter's place in the list, not from the number in the
        // socket's name. With parameters A, B, C, a first socket carrying C lands in slot 2.
        const auto slot = static_cast<std::size_t>(at - mParamIds.begin());
        mInputs[slot] = input;
        input->AddListener(this);
        // Both ends start at the input's corner, so the cable has no length yet. ResizeChildren at
        // the end of this method sets the real ends.
        auto cable =
            std::make_unique<CablePhysics>("Cable Input " + std::to_string(i), input->getX(),
                                           input->getY(), input->getX(), input->getY(), &mSettings);
        addChildComponent(cable->GetStyle());
        cable->GetStyle().setVisible(false);
        mCables[slot] = std::move(cable);
    }
    mDragCable->GetStyle().setVisible(false);
    // Done after the input cables were added, so that the dragged cable is drawn above them. The
    // false argument leaves the keyboard focus alone.
    mDragCable->GetStyle().toFront(false);

    const std::vector<std::string> items =
        mParamIds.empty() ? std::vector<std::string>()
                          : GetParameterController(mParamIds[0])->GetTextArray();
    // Indexed by item position: every item an input can select has its place.
    mOutputs.assign(items.size(), nullptr);
    for (int j = 1; j <= mNbOutputs; ++j)
    {
        const std::string searched = base + Names::kOutText + std::to_string(j);
        auto* output = dynamic_cast<CableOutput*>(FindChildComponent(searched, true, 0));
        if (output == nullptr)
            WIDGET_THROW(kClassName, "Cable Manager - Cable output not found: " + searched);
        // Outputs are matched by item text. With items None, A, B, a socket whose target is B goes
        // to index 2, and an item without a socket keeps a null entry.
        const auto at = std::find(items.begin(), items.end(), output->GetTarget());
        if (at == items.end())
            WIDGET_THROW(kClassName, "Cable Manager - Target : " + output->GetTarget() +
                                         ", for cable ouput: " + searched +
                                         " not found in the cable manager out target list");
        mOutputs[static_cast<std::size_t>(at - items.begin())] = output;
        output->AddListener(this);
    }
    SetBorders(false, false);
    // Comes last because it needs the sockets and cables registered above; it also draws the
    // connections the parameters already hold.
    ResizeChildren();
}

void CableManager::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // A resize can come before the children are loaded, when there is no socket to take the cable
    // thickness from.
    if (mInputs.empty() || mInputs[0] == nullptr)
        return;
    const int thickness = mInputs[0]->getWidth();
    for (const auto& cable : mCables)
        if (cable != nullptr)
            cable->GetStyle().SetWidth(thickness);
    mDragCable->GetStyle().SetWidth(thickness);
    // The cable ends are computed after the base class has laid out the sockets, since they depend
    // on the new socket positions.
    for (int i = 0; i < mNbInputs; ++i)
        UpdateCable(i);
}

void CableManager::UpdateViewFromModel(ParamId id)
{
    // A parameter change before the children are loaded has no cable to move. Later, every slot
    // using the id is refreshed.
    if (mCables.empty())
        return;
    for (std::size_t i = 0; i < mParamIds.size(); ++i)
        if (mParamIds[i] == id)
            UpdateCable(static_cast<int>(i));
}

CableInput* CableManager::GetInput(int slot) const
{
    return slot >= 0 && static_cast<std::size_t>(slot) < mInputs.size()
               ? mInputs[static_cast<std::size_t>(slot)]
               : nullptr;
}

// Like GetInput and GetCable, returns null for an index out of range, -1 included. Callers can
// therefore pass on the result of a failed lookup and test only the pointer.
CableOutput* CableManager::GetOutput(int item) const
{
    return item >= 0 && static_cast<std::size_t>(item) < mOutputs.size()
               ? mOutputs[static_cast<std::size_t>(item)]
               : nullptr;
}

CablePhysics* CableManager::GetCable(int slot) const
{
    return slot >= 0 && static_cast<std::size_t>(slot) < mCables.size()
               ? mCables[static_cast<std::size_t>(slot)].get()
               : nullptr;
}

int CableManager::GetItem(int slot)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= mParamIds.size())
        return -1;
    return GetParameterController(mParamIds[static_cast<std::size_t>(slot)])->GetDiscreteIndex();
}

int CableManager::GetConnectedOutput(int slot)
{
    const int item = GetItem(slot);
    // Items up to and including the none index count as unconnected, as do items without an output
    // socket. With a none index of 0, item 0 gives -1, and item 3 gives 3 only if a socket stands
    // for it.
    return item > mNoneIndex && GetOutput(item) != nullptr ? item : -1;
}

juce::Point<int> CableManager::Centre(const juce::Component& socket) const
{
    // Going through screen positions makes this work for sockets nested at any depth. A 20 x 20
    // socket at screen (300, 150) in a manager at (100, 50) has its centre at (10 + 300 - 100, 10
    // + 150 - 50) = (210, 110).
    return juce::Point<int>(socket.getWidth() / 2, socket.getHeight() / 2) +
           socket.getScreenPosition() - getScreenPosition();
}

juce::Point<int> CableManager::PointerIn(const DeclarativeUI::SmartComponent& socket,
                                         const juce::MouseEvent& event) const
{
    return event.getPosition() + socket.getScreenPosition() - getScreenPosition();
}

void CableManager::UpdateCable(int slot)
{
    CablePhysics* cable = GetCable(slot);
    if (cable == nullptr)
        return;
    CableInput* input = GetInput(slot);
    const int item = GetConnectedOutput(slot);
    CableOutput* output = GetOutput(item);
    // An unconnected slot arrives here as item -1 and so as a null output. A cable is also hidden
    // while either of its sockets is, though the parameter keeps its value.
    if (input == nullptr || output == nullptr || !input->isVisible() || !output->isVisible())
    {
        cable->GetStyle().setVisible(false);
        return;
    }
    cable->SetColour(output->GetCableColour());
    const juce::Point<int> start = Centre(*input);
    const juce::Point<int> end = Centre(*output);
    cable->ResetPoints(start.x, start.y, end.x, end.y);
    cable->RefreshDrawing();
    // Shown only after colour and ends are set, so the cable does not appear with its previous
    // shape.
    cable->GetStyle().setVisible(true);
}

void CableManager::Tick()
{
    const int now = static_cast<int>(mClock());
    const DeclarativeUI::MouseState mouse = DeclarativeUI::GetMouseState();
    const bool anyDown = mouse.mLeft || mouse.mRight || mouse.mMiddle;
    // The finger follows the pointer while no button is down and otherwise stays where the press
    // found it. The exception is a drag with the finger setting off, during which it keeps
    // following.
    if (!anyDown || (!mSettings.mFingerActive && mDragState != DragState::kIdle))
    {
        const juce::Point<float> finger = mouse.mScreenPosition - getScreenPosition().toFloat();
        mSettings.SetFingerX(finger.x);
        mSettings.SetFingerY(finger.y);
    }
    // The drag cable has its own finger switch, on only while a button is held. It is updated even
    // when hidden, whereas hidden input cables are skipped below.
    mDragCable->SetFingerActive(anyDown);
    mDragCable->Update(now);
    mDragCable->RefreshDrawing();
    for (const auto& cable : mCables)
        if (cable != nullptr && cable->GetStyle().isVisible())
        {
            cable->Update(now);
            cable->RefreshDrawing();
        }
}

int CableManager::SlotOf(const juce::Component* component) const
{
    // The null test matters because unfilled slots hold null, and a null component would otherwise
    // match the first of them. ItemOf guards its table the same way.
    for (std::size_t i = 0; i < mInputs.size(); ++i)
        if (component != nullptr && mInputs[i] == component)
            return static_cast<int>(i);
    return -1;
}

int CableManager::ItemOf(const juce::Component* component) const
{
    for (std::size_t k = 0; k < mOutputs.size(); ++k)
        if (component != nullptr && mOutputs[k] == component)
            return static_cast<int>(k);
    return -1;
}

bool CableManager::AnyLearning()
{
    // The qualified name is needed: inside the class a plain AnyLearning finds this member, which
    // takes no arguments, and the call would not compile.
    return JuceMeridaneLib::AnyLearning(*this, mParamIds);
}

void CableManager::WriteItem(int slot, int item)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= mParamIds.size())
        return;
    const ParamId id = mParamIds[static_cast<std::size_t>(slot)];
    const int items = GetParameterController(id)->GetNbItems();
    // Spreads the items evenly over 0..1: with 5 items, item 3 is written as 3 / 4 = 0.75. A
    // single item gives 0 instead of a division by zero.
    const float value =
        items > 1 ? std::clamp(static_cast<float>(item) / static_cast<float>(items - 1), 0.0f, 1.0f)
                  : 0.0f;
    // The gesture encloses just this write, so each changed slot is an edit of its own.
    EditGesture gesture(*this);
    gesture.Begin(id);
    SetParamValue(id, value, true);
    gesture.End();
}

void CableManager::DisconnectOutput(int item)
{
    // One output can feed several inputs, so the loop goes through all slots. The item must be 0
    // or above, because -1 would match every unconnected slot; both callers check this first.
    for (int slot = 0; slot < mNbInputs; ++slot)
        if (GetConnectedOutput(slot) == item)
            Disconnect(slot);
}

// Borders mark the sockets on which the current drag can be dropped: inputs when the loose end
// seeks an input, outputs when it seeks an output, and none when idle.
void CableManager::SetBorders(bool inputs, bool outputs)
{
    for (CableInput* input : mInputs)
        if (input != nullptr)
        {
            input->SetBorder(inputs);
            input->repaint();
        }
    for (CableOutput* output : mOutputs)
        if (output != nullptr)
        {
            output->SetBorder(outputs);
            output->repaint();
        }
}

bool CableManager::IsShownInTree() const
{
    // Only visibility flags are checked, up to the topmost parent. Unlike JUCE's isShowing, this
    // does not ask for a window on screen.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

void CableManager::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                             const juce::MouseEvent& event)
{
    if (component == nullptr || event.mods.isRightButtonDown())
        return;
    const juce::Point<int> pointer = PointerIn(*component, event);
    // Emitted for each drag event without the right button, even when MIDI learn then keeps the
    // drag from starting.
    EmitDraggedY(*this, pointer.y);
    // Only the first event of a drag passes this point and picks the state; later ones just move
    // the loose end.
    if (mDragState != DragState::kIdle)
    {
        mDragCable->MoveEndPoint(pointer.x, pointer.y);
        mDragCable->RefreshDrawing();
        return;
    }
    if (AnyLearning())
        return;
    juce::Point<int> from;
    if (const int slot = SlotOf(component); slot >= 0)
    {
        const int item = GetItem(slot);
        const int connected = GetConnectedOutput(slot);
        CableOutput* output = GetOutput(item);
        mDragOutput = item;
        mDragCable->SetColour(output != nullptr ? output->GetCableColour()
                                                : juce::Colour(kDefaultCableColour));
        if (connected >= 0)
        {
            // Dragging a connected input pulls its plug out: the cable stays fixed at the output,
            // and the loose end looks for an input. mDragOutput keeps the item, since the slot is
            // about to lose it.
            mDragState = DragState::kPulledOff;
            from = Centre(*output);
            SetBorders(true, false);
        }
        else
        {
            // A free input is itself the fixed end, so the loose end looks for an output.
            mDragState = DragState::kFromFreeInput;
            from = Centre(*component);
            SetBorders(false, true);
        }
        mDragCable->ResetPoints(from.x, from.y, pointer.x, pointer.y);
        mDragCable->RefreshDrawing();
        // Disconnecting waits until the item, colour and output centre have been used and the drag
        // cable is in place, because the slot's own parameter no longer tells them afterwards.
        if (connected >= 0)
            Disconnect(slot);
    }
    else if (const int item = ItemOf(component); item >= 0)
    {
        mDragState = DragState::kFromOutput;
        mDragOutput = item;
        SetBorders(true, false);
        // The output cannot be null here, since ItemOf has just found the component in that table
        // entry.
        mDragCable->SetColour(GetOutput(item)->GetCableColour());
        from = Centre(*component);
        mDragCable->ResetPoints(from.x, from.y, pointer.x, pointer.y);
        mDragCable->RefreshDrawing();
    }
    else
    {
        return;
    }
    mDragCable->GetStyle().setVisible(true);
}

void CableManager::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                           const juce::MouseEvent&)
{
    startTimer(kTimerMilliseconds);
    if (mDragState != DragState::kIdle)
    {
        const juce::Point<float> at =
            DeclarativeUI::GetMouseState().mScreenPosition - getScreenPosition().toFloat();
        // This gives the deepest component under the pointer, or null outside the manager.
        // Anything that is not a socket turns into -1 below, and the drop then connects nothing.
        const juce::Component* target = getComponentAt(at.roundToInt());
        const int targetSlot = SlotOf(target);
        if (mDragState == DragState::kFromFreeInput)
        {
            const int slot = SlotOf(component);
            const int item = ItemOf(target);
            if (slot >= 0 && item >= 0)
                Connect(slot, item);
        }
        else if (mDragState == DragState::kPulledOff)
        {
            // The item comes from mDragOutput because the source slot was disconnected when the
            // drag began. Dropping on the same input restores the connection, another input takes
            // it over, and a drop elsewhere leaves it removed.
            if (targetSlot >= 0)
                Connect(targetSlot, mDragOutput);
        }
        else if (mDragState == DragState::kFromOutput)
        {
            const int item = ItemOf(component);
            if (targetSlot >= 0 && item >= 0)
                Connect(targetSlot, item);
        }
    }
    // Runs for every release, with or without a drag, so borders, drag cable and state are back at
    // idle before the next press.
    SetBorders(false, false);
    mDragCable->GetStyle().setVisible(false);
    mDragState = DragState::kIdle;
}

MenuDescription CableManager::BuildOutputMenu(int item)
{
    MenuDescription menu;
    const std::vector<std::string> items =
        mParamIds.empty() ? std::vector<std::string>()
                          : GetParameterController(mParamIds[0])->GetTextArray();
    if (item >= 0 && static_cast<std::size_t>(item) < items.size())
        menu.mEntries.push_back(MenuEntry::Header(items[static_cast<std::size_t>(item)]));
    for (const CableSubMenu& subMenu : mInputSubMenus)
    {
        std::vector<MenuEntry> entries;
        // The entry's id is the slot shifted by kInputResult, which onSmartComponentClicked
        // subtracts again: slot 2 is returned as kInputResult + 2. The label is the input's
        // current value, so the user sees what a choice would replace.
        for (int slot : subMenu.mPositions)
            entries.push_back(MenuEntry::Item(
                slot + kInputResult,
                GetParameterController(mParamIds[static_cast<std::size_t>(slot)])->GetValueText()));
        menu.mEntries.push_back(MenuEntry::SubMenu(subMenu.mTitle, std::move(entries)));
    }
    bool anyConnected = false;
    for (int slot = 0; slot < mNbInputs; ++slot)
        anyConnected = anyConnected || GetConnectedOutput(slot) == item;
    // The removal entry appears only if at least one input uses this output.
    if (anyConnected)
    {
        menu.mEntries.push_back(MenuEntry::Separator());
        menu.mEntries.push_back(MenuEntry::Item(kRemoveResult, "Remove Connections"));
    }
    return menu;
}

void CableManager::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                           const juce::MouseEvent& event)
{
    const int item = ItemOf(component);
    // Only a right click on an output opens the menu, and not while MIDI learn holds one of the
    // parameters.
    if (item < 0 || !event.mods.isRightButtonDown() || AnyLearning())
        return;
    const int result = DeclarativeUI::RunMenu(BuildOutputMenu(item), component);
    if (result == kRemoveResult)
        DisconnectOutput(item);
    else if (result >= kInputResult && result - kInputResult < mNbInputs)
        Connect(result - kInputResult, item);
}

void CableManager::onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* component,
                                                     bool showing)
{
    // Only a socket hidden by its own flag, while the manager and all its parents are visible,
    // loses its connections. Hiding a whole page or the editor must not rewrite parameters, so
    // those cases return here.
    if (showing || component == nullptr || component->isVisible() || !IsShownInTree())
        return;
    if (const int slot = SlotOf(component); slot >= 0)
        Disconnect(slot);
    else if (const int item = ItemOf(component); item >= 0)
    {
        DisconnectOutput(item);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
