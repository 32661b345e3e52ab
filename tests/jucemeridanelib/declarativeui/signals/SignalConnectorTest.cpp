// SignalConnector: checks, the nine connect steps, records and disconnection.

#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include "basictools/LogTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::CountOf;
using TarnixTest::LogCapture;

namespace {

// One signal and one slot of every type, named after the type; each slot writes what it got
// into mReceived.
class AllTypes : public Signals, public Slots
{
public:
    // Signals are registered by address and the slot functions capture this, so the tables point
    // into this very object, which must stay where it was built.
    AllTypes()
    {
        RegisterSignal("e_void_void", e_void_void, &mVoid);
        RegisterSignal("e_void_int", e_void_int, &mInt);
        RegisterSignal("e_void_int_int", e_void_int_int, &mIntInt);
        RegisterSignal("e_void_int_float", e_void_int_float, &mIntFloat);
        RegisterSignal("e_void_string", e_void_string, &mString);
        RegisterSignal("e_void_string_string", e_void_string_string, &mStringString);
        RegisterSignal("e_void_string_int", e_void_string_int, &mStringInt);
        RegisterSignal("e_void_double", e_void_double, &mDouble);
        RegisterSignal("e_void_double_double", e_void_double_double, &mDoubleDouble);

        RegisterSlot<void()>("e_void_void", e_void_void, [this] { Got("void"); });
        RegisterSlot<void(int)>("e_void_int", e_void_int, [this](int a) { Got(a); });
        RegisterSlot<void(int, int)>("e_void_int_int", e_void_int_int,
                                     [this](int a, int b) { Got(a, ",", b); });
        RegisterSlot<void(int, float)>("e_void_int_float", e_void_int_float,
                                       [this](int a, float b) { Got(a, ",", b); });
        RegisterSlot<void(const std::string&)>("e_void_string", e_void_string,
                                               [this](const std::string& a) { Got(a); });
        RegisterSlot<void(const std::string&, const std::string&)>(
            "e_void_string_string", e_void_string_string,
            [this](const std::string& a, const std::string& b) { Got(a, ",", b); });
        RegisterSlot<void(const std::string&, int)>("e_void_string_int", e_void_string_int,
                                                    [this](const std::string& a, int b) {
                                                        Got(a, ",", b);
                                                    });
        RegisterSlot<void(double)>("e_void_double", e_void_double, [this](double a) { Got(a); });
        RegisterSlot<void(double, double)>("e_void_double_double", e_void_double_double,
                                           [this](double a, double b) { Got(a, ",", b); });
    }

    // Joins the arguments into one text with default stream formatting and appends it, so a call
    // with 2 and 3 becomes "2,3" and 0.5f becomes "0.5". One call gives one entry, which lets the
    // tests count deliveries as well as check values.
    template <typename... Args>
    void Got(const Args&... args)
    {
        std::ostringstream text;
        (text << ... << args);
        mReceived.push_back(text.str());
    }

    SignalVoidVoid mVoid;
    SignalVoidInt mInt;
    SignalVoidIntInt mIntInt;
    SignalVoidIntFloat mIntFloat;
    SignalVoidString mString;
    SignalVoidStringString mStringString;
    SignalVoidStringInt mStringInt;
    SignalVoidDouble mDouble;
    SignalVoidDoubleDouble mDoubleDouble;
    std::vector<std::string> mReceived;
};

}  // namespace

// Connects each type by its number and then emits every signal once. The values differ from call
// to call, so an entry that is missing, doubled or delivered to the wrong slot shows in the list.
TEST(SignalConnector, EveryTypeConnectsAndDeliversItsArguments)
{
    AllTypes source;
    AllTypes destination;
    SignalConnector connector(&source, &destination);
    // A type's entry in kSignalTypeNames serves as the name of both the signal and the slot, which
    // works because AllTypes registers them under these names.
    for (int type = 0; type < kNbSignalTypes; ++type)
        ASSERT_TRUE(connector.Connect(kSignalTypeNames[type], kSignalTypeNames[type]))
            << kSignalTypeNames[type];

    source.mVoid();
    source.mInt(1);
    source.mIntInt(2, 3);
    source.mIntFloat(4, 0.5f);
    source.mString("a");
    source.mStringString("b", "c");
    source.mStringInt("d", 6);
    source.mDouble(0.25);
    source.mDoubleDouble(1.5, -2.5);
    EXPECT_EQ((std::vector<std::string>{"void", "1", "2,3", "4,0.5", "a", "b,c", "d,6", "0.25",
                                        "1.5,-2.5"}),
              destination.mReceived);
    // The records are held by the source, one for each connected pair.
    EXPECT_EQ(static_cast<std::size_t>(kNbSignalTypes), source.GetConnections().size());
}

TEST(SignalConnector, RefusedConnectionsAndTheirReports)
{
    struct Case
    {
        const char* signal;
        const char* slot;
        const char* report;
    };
    // The first two cases have both names registered and fail on the types: they must be equal, so
    // even a slot that takes fewer arguments is refused. The last two fail at the lookup of one
    // name.
    const Case cases[] = {
        {"e_void_int", "e_void_void",
         "The signal type e_void_int is not compatible with the slot type e_void_void"},
        {"e_void_double", "e_void_double_double",
         "The signal type e_void_double is not compatible with the slot type e_void_double_double"},
        {"Missing", "e_void_void", "The signal Missing does not exist in this component"},
        {"e_void_void", "Missing", "The slot Missing does not exist in this component"},
    };
    for (const Case& c : cases)
    {
        // Fresh objects and a fresh log for each case keep a report or record of one case from
        // satisfying the next.
        AllTypes source;
        AllTypes destination;
        LogCapture log;
        // A temporary connector is enough, since the outcome is read from the source's records and
        // the log.
        EXPECT_FALSE(SignalConnector(&source, &destination).Connect(c.signal, c.slot)) << c.report;
        EXPECT_TRUE(log.Contains(c.report)) << log.Text();
        EXPECT_TRUE(source.GetConnections().empty());
    }
}

TEST(SignalConnector, SecondConnectionOfTheSamePairIsRefused)
{
    AllTypes source;
    AllTypes destination;
    SignalConnector connector(&source, &destination);
    ASSERT_TRUE(connector.Connect("e_void_int", "e_void_int"));
    // Started after the first connection, so the report can come only from the second attempt.
    LogCapture log;
    EXPECT_FALSE(connector.Connect("e_void_int", "e_void_int"));
    EXPECT_TRUE(log.Contains("connection already exists"));
    source.mInt(9);
    // A slot connected twice would have received "9" two times.
    EXPECT_EQ(std::vector<std::string>{"9"}, destination.mReceived);
}

// The destination declared second is connected first, so the expected order can come from the
// order of connection and not from that of declaration.
TEST(SignalConnector, OneSignalToTwoDestinationsGivesTwoRecordsInConnectionOrder)
{
    AllTypes source;
    AllTypes first;
    AllTypes second;
    std::vector<const AllTypes*> order;
    // Both slots have the same name and type; the address they push tells which object was called.
    first.RegisterSlot<void(int)>("Order", e_void_int, [&](int) { order.push_back(&first); });
    second.RegisterSlot<void(int)>("Order", e_void_int, [&](int) { order.push_back(&second); });
    ASSERT_TRUE(SignalConnector(&source, &second).Connect("e_void_int", "Order"));
    ASSERT_TRUE(SignalConnector(&source, &first).Connect("e_void_int", "Order"));
    source.mInt(0);
    EXPECT_EQ((std::vector<const AllTypes*>{&second, &first}), order);
    // The two keys differ in their destination alone, and that is enough to keep them apart.
    EXPECT_EQ(2u, source.GetConnections().size());
}

TEST(SignalConnector, DisconnectAndConnectAgain)
{
    AllTypes source;
    AllTypes destination;
    SignalConnector connector(&source, &destination);
    {
        LogCapture log;
        // Disconnecting a pair that was never connected returns false and does not throw.
        EXPECT_FALSE(connector.Disconnect("e_void_int", "e_void_int"));
        // A notice: silent unless the category asks for it.
    }
    ASSERT_TRUE(connector.Connect("e_void_int", "e_void_int"));
    EXPECT_TRUE(connector.Disconnect("e_void_int", "e_void_int"));
    source.mInt(1);
    // Both the delivery and the record must be gone: a record left behind would make the later
    // Connect fail as a duplicate.
    EXPECT_TRUE(destination.mReceived.empty());
    EXPECT_TRUE(source.GetConnections().empty());
    EXPECT_FALSE(connector.Disconnect("e_void_int", "e_void_int"));

    ASSERT_TRUE(connector.Connect("e_void_int", "e_void_int"));
    source.mInt(2);
    // The 1 emitted while disconnected is not delivered late, and the new connection calls the
    // slot once.
    EXPECT_EQ(std::vector<std::string>{"2"}, destination.mReceived);
}

TEST(SignalConnector, DisconnectReportsAMissingConnectionAtNoticeLevel)
{
    AllTypes source;
    AllTypes destination;
    // Opens the internal category at notice level; the report looked for below is not written
    // without it.
    TarnixTest::ScopedLogConfig config("internal notice\n");
    LogCapture log;
    EXPECT_FALSE(SignalConnector(&source, &destination).Disconnect("e_void_int", "e_void_int"));
    EXPECT_TRUE(log.Contains("connection does not exist"));
}

TEST(SignalConnector, RecordsAreKeptByTheSourceAndDroppedThroughIt)
{
    AllTypes source;
    AllTypes other;
    AllTypes destination;
    ASSERT_TRUE(SignalConnector(&source, &destination).Connect("e_void_string", "e_void_string"));
    // Connected after the string pair on purpose: the set sorts by key, so this record still comes
    // first, as "e_void_int" sorts before "e_void_string".
    ASSERT_TRUE(SignalConnector(&source, &destination).Connect("e_void_int", "e_void_int"));

    // A copy of the records, so later disconnections from the source do not change it.
    const std::set<ConnectionKey> keys = source.GetConnections();
    ASSERT_EQ(2u, keys.size());
    const ConnectionKey intKey{&source, "e_void_int", &destination, "e_void_int"};
    EXPECT_EQ(intKey, *keys.begin());  // names in byte order for one source and destination

    // A key of another table, or with a null end, is refused without disconnecting.
    EXPECT_FALSE(other.DisconnectConnection(intKey));
    EXPECT_FALSE(source.DisconnectConnection({&source, "e_void_int", nullptr, "e_void_int"}));
    source.mInt(3);
    EXPECT_EQ(std::vector<std::string>{"3"}, destination.mReceived);

    EXPECT_TRUE(source.DisconnectConnection(intKey));
    source.mInt(4);
    source.mString("s");
    // The int connection got 3 but not 4, while the string connection was untouched by the removal
    // of its neighbour.
    EXPECT_EQ((std::vector<std::string>{"3", "s"}), destination.mReceived);
    EXPECT_EQ(1u, source.GetConnections().size());
}

// Registration accepts all of these entries; the fault appears when Connect unpacks the stored
// value. A null signal or an empty function makes Connect return false with a report, while a
// value of another type than its label makes it throw.
TEST(SignalConnector, RegistrationFaultsSurfaceWhenConnecting)
{
    AllTypes destination;
    Signals source;
    SignalVoidInt* nullSignal = nullptr;
    source.RegisterSignal("Null", e_void_int, nullSignal);
    SignalVoidVoid wrongKind;
    // The label says int and the object is a void signal. The label matches the slot's, so the
    // type check passes and the cast to the int signal throws.
    source.RegisterSignal("Mislabelled", e_void_int, &wrongKind);
    // A sound signal, borrowed from destination, so that the connections made with it can fail
    // through the slot alone.
    source.RegisterSignal("Fine", e_void_int, &destination.mInt);
    // The stored function has the right type but holds nothing to call, so the cast succeeds and
    // the emptiness is what gets refused.
    destination.RegisterSlot<void(int)>("Empty", e_void_int, std::function<void(int)>());
    destination.RegisterSlot<void(double)>("MislabelledSlot", e_void_int, [](double) {});

    LogCapture log;
    SignalConnector connector(&source, &destination);
    EXPECT_FALSE(connector.Connect("Null", "e_void_int"));
    EXPECT_TRUE(log.Contains("any_cast<boost::signals2::signal<??? *> failed "));
    EXPECT_FALSE(connector.Connect("Fine", "Empty"));
    EXPECT_TRUE(log.Contains("any_cast<boost::signals2::slot<??? *> failed "));
    EXPECT_THROW(connector.Connect("Mislabelled", "e_void_int"), boost::bad_any_cast);
    EXPECT_THROW(connector.Connect("Fine", "MislabelledSlot"), boost::bad_any_cast);
    // None of the four attempts leaves a record, including the two that ended in an exception.
    EXPECT_TRUE(source.GetConnections().empty());
}

TEST(SignalConnector, UnknownTypeNumberIsReported)
{
    Signals source;
    Slots destination;
    SignalVoidVoid signal;
    // Signal and slot carry the same number, so they pass as compatible and Connect gets as far as
    // choosing the step for the type, where 12 has none.
    source.RegisterSignal("Odd", 12, &signal);
    destination.RegisterSlot<void()>("Odd", 12, [] {});
    LogCapture log;
    EXPECT_FALSE(SignalConnector(&source, &destination).Connect("Odd", "Odd"));
    EXPECT_TRUE(log.Contains("This signal type does not exist"));
}

TEST(SignalConnector, AConnectionEndsWithTheOwnerOfItsSlot)
{
    AllTypes source;
    // Held by pointer so that it can end in the middle of the test, while source and other live
    // on.
    auto destination = std::make_unique<AllTypes>();
    AllTypes other;
    SignalConnector(&source, destination.get()).Connect("e_void_int", "e_void_int");
    SignalConnector(&source, &other).Connect("e_void_int", "e_void_int");
    // Built while the destination is alive; after the reset its address serves as a value to
    // compare and is not followed.
    const ConnectionKey gone{&source, "e_void_int", destination.get(), "e_void_int"};

    destination.reset();
    // The emission must pass over the ended connection and still reach other.
    source.mInt(4);
    EXPECT_EQ(std::vector<std::string>{"4"}, other.mReceived);

    // The record of the ended connection is forgotten without reaching its destination.
    EXPECT_TRUE(source.DisconnectConnection(gone));
    // The destination's end had left its record in place, so it takes this explicit call to drop
    // it; what remains is the record for other, and a second call finds nothing.
    EXPECT_EQ(1u, source.GetConnections().size());
    EXPECT_FALSE(source.DisconnectConnection(gone));
}
