// The class factory over registered classes: the three record queries, creation by class and
// interface id with every failure path (the object is released when it lacks the interface),
// the host context, and the module's factory pointer cleared when that factory goes.
#include "sdkhelpers/PluginFactory.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;

namespace {

// A reference-counted object that is an IPluginBase and nothing else, counting the live ones.
int gLiveObjects = 0;

class PlainObject : public IPluginBase
{
public:
    // FUNKNOWN_CTOR is a complete statement that sets the reference count to 1, so a new object
    // already carries one reference for its creator, and the ++ after it applies to gLiveObjects.
    PlainObject() { FUNKNOWN_CTOR++ gLiveObjects; }
    // The decrement runs when the last release() deletes the object, so gLiveObjects at 0 means
    // that the references taken and given back were balanced.
    virtual ~PlainObject() { FUNKNOWN_DTOR-- gLiveObjects; }
    tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
    tresult PLUGIN_API terminate() override { return kResultOk; }
    DECLARE_FUNKNOWN_METHODS
};
// queryInterface answers for IPluginBase and FUnknown only. The failure case that asks for
// IComponent depends on that refusal.
IMPLEMENT_FUNKNOWN_METHODS(PlainObject, IPluginBase, IPluginBase::iid)

FUnknown* CreatePlain(void*)
{
    // The object is handed over with its initial reference, so whoever calls this function has to
    // release it.
    return static_cast<IPluginBase*>(new PlainObject());
}

// Stands for a create function that fails: the factory has to cope with a null object before it
// asks for an interface.
FUnknown* CreateNothing(void*)
{
    return nullptr;
}

// Written by CreateWithContext and compared with the fixture's mContext, which shows that the
// pointer given at registration arrives unchanged.
void* gSeenContext = nullptr;
FUnknown* CreateWithContext(void* context)
{
    gSeenContext = context;
    return CreatePlain(nullptr);
}

// The three ids have to differ from each other, since a second registration under the same id is
// refused.
const FUID kFirstId(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const FUID kSecondId(0x55555555, 0x66666666, 0x77777777, 0x88888888);
const FUID kNullId(0x99999999, 0x11111111, 0x22222222, 0x33333333);

// Fills the fields that the record test reads back. Only the id and the name vary, so the
// category, subcategory and version strings here must match the expectations in that test.
PClassInfo2 Record(const FUID& id, const char* name)
{
    TUID cid;
    id.toTUID(cid);
    return PClassInfo2(cid, PClassInfo::kManyInstances, "Service", name, 0, "Sub", "", "1.2.3",
                       "VST 3.5.2");
}

// The order of registration fixes the indices the tests use: 0 is "First", 1 is "Second" and 2 is
// "Null". Adding or moving a registration changes the expected count of 3 and the out-of-range
// index 3.
class PluginFactoryTest : public ::testing::Test
{
protected:
    PluginFactoryTest()
        : mFactory(
              new CPluginFactory(PFactoryInfo("Maker", "https://maker.example",
                                              "mailto:a@maker.example", PFactoryInfo::kUnicode)))
    {
        // The counter is global and outlives each fixture, so it is reset here to keep one test's
        // count out of the next.
        gLiveObjects = 0;
        EXPECT_TRUE(mFactory->registerClass(Record(kFirstId, "First"), &CreatePlain));
        int context = 0;
        EXPECT_TRUE(
            mFactory->registerClass(Record(kSecondId, "Second"), &CreateWithContext, &context));
        mContext = &context;
        EXPECT_TRUE(mFactory->registerClass(Record(kNullId, "Null"), &CreateNothing));
    }
    // Gives back the reference that came with new in the constructor. A test that takes further
    // references on the factory has to release them itself.
    ~PluginFactoryTest() override { mFactory->release(); }

    // An FIDString is a character pointer by type, but here it points to the 16 raw bytes of the
    // id, not to its text form, hence the casts.
    tresult Create(const FUID& cid, const FUID& iid, void** obj)
    {
        return mFactory->createInstance(reinterpret_cast<FIDString>(cid.toTUID()),
                                        reinterpret_cast<FIDString>(iid.toTUID()), obj);
    }

    CPluginFactory* mFactory;
    // The address registered with kSecondId, kept only to be compared with gSeenContext.
    void* mContext = nullptr;
};

}  // namespace

TEST_F(PluginFactoryTest, RecordsAreAnsweredInThreeForms)
{
    PFactoryInfo factoryInfo;
    ASSERT_EQ(mFactory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Maker");
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);

    ASSERT_EQ(mFactory->countClasses(), 3);
    PClassInfo info;
    ASSERT_EQ(mFactory->getClassInfo(1, &info), kResultOk);
    EXPECT_EQ(FUID::fromTUID(info.cid), kSecondId);
    EXPECT_STREQ(info.name, "Second");
    EXPECT_STREQ(info.category, "Service");

    PClassInfo2 info2;
    ASSERT_EQ(mFactory->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(FUID::fromTUID(info2.cid), kFirstId);
    EXPECT_EQ(info2.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(info2.subCategories, "Sub");
    EXPECT_STREQ(info2.version, "1.2.3");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.5.2");

    PClassInfoW infoW;
    ASSERT_EQ(mFactory->getClassInfoUnicode(0, &infoW), kResultOk);
    // The cast allows a comparison with u"" literals whichever 16-bit character type the SDK uses
    // on the platform.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(infoW.name)), u"First");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(infoW.sdkVersion)), u"VST 3.5.2");
    EXPECT_STREQ(infoW.category, "Service");

    // These are the nearest indices outside the valid range 0 to 2, one on each side.
    for (int32 index : {-1, 3})
    {
        EXPECT_EQ(mFactory->getClassInfo(index, &info), kInvalidArgument);
        EXPECT_EQ(mFactory->getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(mFactory->getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    EXPECT_EQ(mFactory->getFactoryInfo(nullptr), kInvalidArgument);
}

// A duplicate id and a null create function are both refused, and neither attempt may leave a
// record behind: the count stays at 3 and the id 1, 2, 3, 4 stays unknown.
TEST_F(PluginFactoryTest, ARegisteredIdKeepsItsFirstRecord)
{
    EXPECT_FALSE(mFactory->registerClass(Record(kFirstId, "Again"), &CreatePlain));
    EXPECT_FALSE(mFactory->registerClass(Record(FUID(1, 2, 3, 4), "NoCreate"), nullptr));
    EXPECT_EQ(mFactory->countClasses(), 3);
    EXPECT_TRUE(mFactory->isClassRegistered(kFirstId));
    EXPECT_FALSE(mFactory->isClassRegistered(FUID(1, 2, 3, 4)));
}

TEST_F(PluginFactoryTest, CreatesByClassAndInterfaceAndReleasesWhatItCannotHandOut)
{
    void* object = nullptr;
    ASSERT_EQ(Create(kSecondId, IPluginBase::iid, &object), kResultOk);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(gSeenContext, mContext) << "the registration's context reaches the create function";
    EXPECT_EQ(gLiveObjects, 1);
    // This single release destroys the object, so the caller received exactly one reference and
    // the factory kept none.
    static_cast<IPluginBase*>(object)->release();
    EXPECT_EQ(gLiveObjects, 0);

    struct Case
    {
        const char* what;
        // A reference member can hold the temporary FUID(1, 2, 3, 4) because aggregate
        // initialization extends its life to that of the array. Giving Case a constructor would
        // end this.
        const FUID& cid;
        const FUID& iid;
        tresult expected;
    };
    const Case failures[] = {
        {"an interface the object lacks", kFirstId, Vst::IComponent::iid, kNoInterface},
        {"an unknown class", FUID(1, 2, 3, 4), IPluginBase::iid, kNoInterface},
        {"a create function that fails", kNullId, IPluginBase::iid, kNoInterface},
    };
    for (const Case& c : failures)
    {
        // A non-null start value proves that the factory itself writes nullptr on failure.
        // Starting from nullptr would pass even if it left the pointer alone.
        object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(Create(c.cid, c.iid, &object), c.expected) << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
        EXPECT_EQ(gLiveObjects, 0) << c.what << ": nothing is left alive";
    }
    // A missing argument is told apart from a failed lookup: a null class id or a null result
    // pointer gives kInvalidArgument, not kNoInterface.
    EXPECT_EQ(mFactory->createInstance(nullptr,
                                       reinterpret_cast<FIDString>(IPluginBase::iid.toTUID()),
                                       &object),
              kInvalidArgument);
    EXPECT_EQ(mFactory->createInstance(reinterpret_cast<FIDString>(kFirstId.toTUID()),
                                       reinterpret_cast<FIDString>(IPluginBase::iid.toTUID()),
                                       nullptr),
              kInvalidArgument);
}

TEST_F(PluginFactoryTest, AnswersItsThreeInterfacesAndHoldsTheHostContext)
{
    for (const FUID* iid :
         {&FUnknown::iid, &IPluginFactory::iid, &IPluginFactory2::iid, &IPluginFactory3::iid})
    {
        void* object = nullptr;
        ASSERT_EQ(mFactory->queryInterface(iid->toTUID(), &object), kResultOk);
        // Each successful query adds a reference. Without this release the one in the fixture's
        // destructor would not be the last, and the factory would stay alive.
        static_cast<FUnknown*>(object)->release();
    }
    void* object = nullptr;
    EXPECT_EQ(mFactory->queryInterface(Vst::IComponent::iid.toTUID(), &object), kNoInterface);

    // A PlainObject serves as the context because its life can be followed: it starts with one
    // reference, setHostContext adds the factory's, and the release below drops the test's own,
    // leaving 1 alive.
    auto* context = new PlainObject();
    EXPECT_EQ(mFactory->setHostContext(context), kResultOk);
    EXPECT_EQ(mFactory->getHostContext(), context);
    context->release();
    EXPECT_EQ(gLiveObjects, 1) << "the factory keeps its own reference";
    // Setting a null context makes the factory give up the previous one, which was its last
    // reference, so the count falls to 0.
    EXPECT_EQ(mFactory->setHostContext(nullptr), kResultOk);
    EXPECT_EQ(gLiveObjects, 0);
}

TEST(PluginFactoryLifetime, TheModuleFactoryPointerIsClearedWhenThatFactoryGoes)
{
    // The pointer is global to the module, so the test needs it empty at the start and leaves it
    // empty at the end.
    ASSERT_EQ(gPluginFactory, nullptr);
    gPluginFactory = new CPluginFactory(PFactoryInfo());
    // The count goes from 1 to 2 here, the first release returns 1 and keeps the pointer, and the
    // second reaches 0 and clears it.
    gPluginFactory->addRef();
    EXPECT_EQ(gPluginFactory->release(), 1u);
    EXPECT_NE(gPluginFactory, nullptr);
    gPluginFactory->release();
    EXPECT_EQ(gPluginFactory, nullptr);

    // Another factory going leaves the module's pointer alone.
    auto* mine = new CPluginFactory(PFactoryInfo());
    gPluginFactory = mine;
    (new CPluginFactory(PFactoryInfo()))->release();
    EXPECT_EQ(gPluginFactory, mine);
    mine->release();
    EXPECT_EQ(gPluginFactory, nullptr);
}
