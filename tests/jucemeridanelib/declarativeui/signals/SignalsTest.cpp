// Signals and Slots tables: registration, lookup, emission order and lifetime.

#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/LogTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::CountOf;
using TarnixTest::LogCapture;

namespace {

// An owner with both tables, the way components register in their constructors.
class Owner : public Signals, public Slots
{
public:
    Owner()
    {
        // "SetText" is entered as a signal and as a slot, "ComponentChanged" only as a signal and
        // "Record" only as a slot; the tests of the two tables rely on this.
        RegisterSignal("ComponentChanged", e_void_int, &mChanged);
        RegisterSignal("SetText", e_void_string, &mTextSignal);
        RegisterSlot<void(const std::string&)>("SetText", e_void_string,
                                               [this](const std::string& text) { mText = text; });
        RegisterSlot<void(int)>("Record", e_void_int,
                                [this](int value) { mValues.push_back(value); });
    }

    SignalVoidInt mChanged;
    // Not registered here, so that a test can offer it as a second signal under a name already
    // taken.
    SignalVoidInt mSecondChanged;
    SignalVoidString mTextSignal;
    std::string mText;
    std::vector<int> mValues;
};

}  // namespace

TEST(Signals, SecondRegistrationKeepsTheFirstEntryAndWarnsOnce)
{
    Owner owner;
    LogCapture log;
    owner.RegisterSignal("ComponentChanged", e_void_int, &owner.mSecondChanged);
    // This slot does nothing, so if it replaced the first one the call below would leave mValues
    // empty.
    owner.RegisterSlot<void(int)>("Record", e_void_int, [](int) {});

    EXPECT_EQ(1,
              CountOf(log.Text(), "signal is registered for the second time : ComponentChanged"));
    EXPECT_EQ(1, CountOf(log.Text(), "slot is registered for the second time : Record"));
    SignalSlotInfo info;
    ASSERT_TRUE(owner.GetSignal("ComponentChanged", info));
    // Both signals have the same type, so comparing the address is what shows which one the table
    // kept.
    EXPECT_EQ(&owner.mChanged, boost::any_cast<SignalVoidInt*>(info.mHolder));

    // The first slot is still the one called.
    EXPECT_TRUE(owner.CallSlot<void(int)>("Record", 7));
    EXPECT_EQ(std::vector<int>{7}, owner.mValues);
}

TEST(Signals, SignalAndSlotTablesAreSeparate)
{
    Owner owner;
    owner.RegisterSlot<void()>("OnlySlot", e_void_void, [] {});
    LogCapture log;

    SignalSlotInfo signal;
    SignalSlotInfo slot;
    ASSERT_TRUE(owner.GetSignal("SetText", signal));
    ASSERT_TRUE(owner.GetSlot("SetText", slot));
    // The holders differ in kind: a signal is stored as a pointer to the owner's object, a slot as
    // a std::function by value. The cast must name exactly that type.
    EXPECT_NO_THROW(boost::any_cast<SignalVoidString*>(signal.mHolder));
    EXPECT_NO_THROW(boost::any_cast<std::function<void(const std::string&)>>(slot.mHolder));

    // Filled with values that a lookup would overwrite, to show that a failed one leaves the
    // caller's info as it was.
    SignalSlotInfo untouched;
    untouched.mName = "before";
    untouched.mType = e_void_double;
    EXPECT_FALSE(owner.GetSignal("OnlySlot", untouched));
    EXPECT_EQ("before", untouched.mName);
    EXPECT_EQ(e_void_double, untouched.mType);
    EXPECT_TRUE(log.Contains("this signal is not registered: OnlySlot"));
    // The warning is located at its source.
    EXPECT_TRUE(log.Contains("Signals.cpp:"));
    EXPECT_TRUE(log.Contains("[ Meridane::JuceMeridaneLib::DeclarativeUI::Signals::GetSignal ]"));

    EXPECT_FALSE(owner.GetSlot("ComponentChanged", untouched));
    EXPECT_TRUE(log.Contains("this slot is not registered: ComponentChanged"));
    EXPECT_EQ("before", untouched.mName);
}

TEST(Signals, LookupsOfNamesThatAreNotRegistered)
{
    Owner owner;
    LogCapture log;
    // A value to recognise afterwards: a failed GetType must not write to its output.
    int type = 42;
    EXPECT_FALSE(owner.GetType("Missing", type));
    EXPECT_EQ(42, type);
    EXPECT_TRUE(log.Contains("this signal is not registered: Missing"));
    ASSERT_TRUE(owner.GetType("ComponentChanged", type));
    EXPECT_EQ(e_void_int, type);

    // HasSlot is silent.
    const std::string before = log.Text();
    EXPECT_FALSE(owner.HasSlot("Missing"));
    EXPECT_TRUE(owner.HasSlot("SetText"));
    EXPECT_EQ(before, log.Text());

    // Names compare byte for byte.
    EXPECT_FALSE(owner.HasSlot("settext"));
    EXPECT_FALSE(owner.GetType("componentchanged", type));
}

TEST(Signals, EmptyStringIsAValidName)
{
    Owner owner;
    SignalVoidVoid anonymous;
    owner.RegisterSignal("", e_void_void, &anonymous);
    owner.RegisterSlot<void()>("", e_void_void, [] {});
    // Starts at a value different from the expected type, so the check cannot pass without a
    // write.
    int type = -1;
    EXPECT_TRUE(owner.GetType("", type));
    EXPECT_EQ(e_void_void, type);
    EXPECT_TRUE(owner.HasSlot(""));
}

TEST(Signals, DirectSlotCallNeedsTheRegisteredSignature)
{
    Owner owner;
    // The signature is spelled out as the template argument because the stored function is fetched
    // by its exact type.
    EXPECT_TRUE(owner.CallSlot<void(const std::string&)>("SetText", std::string("hello")));
    EXPECT_EQ("hello", owner.mText);
    // A registered name with another signature throws, while an unknown name, as below, returns
    // false with a warning; callers have to expect both.
    EXPECT_THROW(owner.CallSlot<void(int)>("SetText", 3), boost::bad_any_cast);
    LogCapture log;
    EXPECT_FALSE(owner.CallSlot<void(int)>("Missing", 3));
    EXPECT_TRUE(log.Contains("this slot is not registered: Missing"));
}

// Each target writes its label and the value, so the list shows who was called and in which order.
// The second target throws on negative values, after writing its entry.
TEST(Signals, EmissionCallsSlotsInConnectionOrderAndStopsAtAThrow)
{
    Owner source;
    std::vector<std::unique_ptr<Owner>> targets;
    std::vector<std::string> calls;
    for (const char* name : {"first", "second", "third"})
    {
        auto target = std::make_unique<Owner>();
        // Copied into the slot function, which is called after the loop has ended and its
        // variables are gone.
        const std::string label = name;
        target->RegisterSlot<void(int)>("Log", e_void_int, [&calls, label](int value) {
            calls.push_back(label + std::to_string(value));
            if (label == "second" && value < 0)
                throw std::runtime_error("slot failed");
        });
        ASSERT_TRUE(SignalConnector(&source, target.get()).Connect("ComponentChanged", "Log"));
        // Moving the pointer leaves the Owner at its address, so the connection just made stays
        // valid.
        targets.push_back(std::move(target));
    }

    source.mChanged(5);
    EXPECT_EQ((std::vector<std::string>{"first5", "second5", "third5"}), calls);

    calls.clear();
    EXPECT_THROW(source.mChanged(-1), std::runtime_error);
    // "second-1" is present because the entry is written before the throw; "third-1" is missing
    // because the exception leaves the emission at once.
    EXPECT_EQ((std::vector<std::string>{"first-1", "second-1"}), calls);
}

TEST(Signals, StringArgumentsReachTheSlotByReference)
{
    Owner source;
    Owner target;
    // Receives the address the slot saw. Equality with the address of the emitted string shows
    // that no copy is made between the emission and the slot.
    const std::string* seen = nullptr;
    target.RegisterSlot<void(const std::string&)>("Address", e_void_string,
                                                  [&seen](const std::string& text) {
                                                      seen = &text;
                                                  });
    ASSERT_TRUE(SignalConnector(&source, &target).Connect("SetText", "Address"));
    const std::string text = "shared";
    source.mTextSignal(text);
    EXPECT_EQ(&text, seen);
}

TEST(Signals, DestroyedSourceReleasesTheSlotCopiesItHeld)
{
    // The slot function captures a token; each copy of the function holds one reference.
    auto token = std::make_shared<int>(0);
    Owner target;
    target.RegisterSlot<void(int)>("Count", e_void_int, [token](int) { ++*token; });
    // The baseline counts the local token and whatever the target's table holds, before any
    // connection exists.
    const long registered = token.use_count();
    {
        Owner source;
        ASSERT_TRUE(SignalConnector(&source, &target).Connect("ComponentChanged", "Count"));
        // Asks for more than the baseline and not for an exact number, since how many copies a
        // connection makes is not part of the rule.
        EXPECT_GT(token.use_count(), registered);
        source.mChanged(1);
        EXPECT_EQ(1, *token);
    }
    // The target is still alive here, so the count can return to the baseline only if the source's
    // end released its copies.
    EXPECT_EQ(registered, token.use_count());
}
