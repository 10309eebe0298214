// Classes a plug-in registers, live in the host: objects made through the
// plug-in's constructor and ended through its destructor, their instance
// data, properties, methods, shared members and constants, and the members a
// class extension adds to a class of the host, on hosts of both record
// layouts and of both forms of extensions.
#include <cstring>
#include <optional>

#include "classes/application.h"
#include "probe/probe_counter.h"
#include "probe_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using tavtest::CaseName;
using tavtest::ProbeTest;

// The probe's counter class; most tests here create and inspect objects of this class name.
constexpr char kCounter[] = "ProbeCounterQVR";
// Which of the host's typed property services a case goes through.
enum class Via { Int32, Int64, Double, Single, Boolean };

// Fixture that reaches the host's services through Service and the probe's exported counters
// through Probe. The tests can thus compare what the host reports with what the plug-in's own code
// recorded.
class ClassesTest : public ProbeTest {
protected:
    // Reads one of the probe's exported int32 counters by dereferencing the address the symbol
    // gives.
    int32_t Counted(const char* counter) { return *Probe<int32_t*>(counter); }

    // PluginData asks the host for an object's instance data block. Data views that block as the
    // probe's CounterData, which is meaningful only for counter objects.
    void* PluginData(TAVIobjectStruct* object) {
        return Service<TAVIGetPluginData_fn>(tavi::lookup::TAVIGetPluginData)(object);
    }
    CounterData& Data(TAVIobjectStruct* object) { return *static_cast<CounterData*>(PluginData(object)); }

    // Resolves an instance method from its declaration text through TAVILoadObjectMethod and casts
    // the result to Fn. A null result means no declaration matched.
    template <class Fn>
    Fn MethodOf(TAVIobjectStruct* object, const char* declaration) {
        return reinterpret_cast<Fn>(Service<TAVILoadObjectMethod_fn>(tavi::lookup::TAVILoadObjectMethod)(object, declaration));
    }

    // Converts the double test value to the chosen setter's type before the call. For example,
    // 70000 becomes the int32 70000, and Boolean writes true for any non-zero value.
    bool Set(Via via, TAVIobjectStruct* object, const char* property, double value) {
        using namespace tavi::lookup;
        switch (via) {
            case Via::Int32:
                return Service<TAVISetPropValueInt32_fn>(TAVISetPropValueInt32)(object, property, static_cast<int32_t>(value));
            case Via::Int64:
                return Service<TAVISetPropValueInt64_fn>(TAVISetPropValueInt64)(object, property, static_cast<int64_t>(value));
            // The host has no setter of its own for Single; a Double is stored as one.
            case Via::Single:
            case Via::Double: return Service<TAVISetPropValueDouble_fn>(TAVISetPropValueDouble)(object, property, value);
            case Via::Boolean:
                return Service<TAVISetPropValueBoolean_fn>(TAVISetPropValueBoolean)(object, property, value != 0);
        }
        // Reached only for a Via value outside the enumerators.
        return false;
    }

    // Reads through the chosen typed getter into a local of that type and widens the result to
    // double. It returns nullopt when the getter reports failure, so a refused read differs from a
    // read of zero.
    std::optional<double> Get(Via via, TAVIobjectStruct* object, const char* property) {
        using namespace tavi::lookup;
        bool found = false;
        double value = 0;
        // The out argument is passed by value only to fix its type. The service writes into the
        // lambda's own copy, which is then converted to double.
        auto read = [&](auto service, auto out) {
            found = service(object, property, &out);
            value = static_cast<double>(out);
        };
        switch (via) {
            case Via::Int32: read(Service<TAVIGetPropValueInt32_fn>(TAVIGetPropValueInt32), int32_t{}); break;
            case Via::Int64: read(Service<TAVIGetPropValueInt64_fn>(TAVIGetPropValueInt64), int64_t{}); break;
            case Via::Double: read(Service<TAVIGetPropValueDouble_fn>(TAVIGetPropValueDouble), double{}); break;
            case Via::Single: read(Service<TAVIGetPropValueSingle_fn>(TAVIGetPropValueSingle), float{}); break;
            case Via::Boolean: read(Service<TAVIGetPropValueBoolean_fn>(TAVIGetPropValueBoolean), bool{}); break;
        }
        return found ? std::optional<double>(value) : std::nullopt;
    }

    // A refused read is recorded as a failure, but the pointer is still returned, null in that
    // case. Callers release the string they get back.
    TAVIstringStruct* GetString(TAVIobjectStruct* object, const char* property) {
        TAVIstringStruct* value = nullptr;
        EXPECT_TRUE(Service<TAVIGetPropValueString_fn>(tavi::lookup::TAVIGetPropValueString)(object, property, &value))
            << property;
        return value;
    }

    bool SetString(TAVIobjectStruct* object, const char* property, TAVIstringStruct* value) {
        return Service<TAVISetPropValueString_fn>(tavi::lookup::TAVISetPropValueString)(object, property, value);
    }
};

// --- On every kind of host.

struct HostCase {
    // A label, the version the host reports (0.0 for a host that does not tell its version), and
    // whether the host takes class extensions as modules rather than in their direct form.
    const char* what;
    double hostVersion;
    bool extensionsAsModules;
};

// The rows cover two version-9 hosts, a host that takes class extensions, two hosts that take
// extensions as modules, and 3000.0, which takes direct class extensions again.
const HostCase kHosts[] = {
    {"a version-9 host that does not tell its version", 0.0, false},
    {"2007.5 reads version-9 records", 2007.5, false},
    {"2012.5 takes class extensions", 2012.5, false},
    {"2013.04 takes extensions as modules", 2013.04, true},
    {"2019.02", 2019.02, true},
    {"3000.0 takes class extensions again", 3000.0, false},
};

class PluginClassesOnEveryHost : public ClassesTest, public ::testing::WithParamInterface<HostCase> {
protected:
    // Every case starts with the probe loaded on the row's host version.
    void SetUp() override {
        ClassesTest::SetUp();
        StartProbe(GetParam().hostVersion);
    }
};

// A label and a function that makes one counter by one particular route. No row uses the fixture
// argument.
struct CreationCase {
    const char* what;
    TAVIobjectStruct* (*make)(ClassesTest& test);
};

// The routes are the host's own creation, creation by class name, creation by class reference
// through two services, and the plug-in's shared Create method, which is passed 7 as its level.
const CreationCase kCreations[] = {
    {"the host's own creation", [](ClassesTest&) { return tavhost::NewObject(kCounter); }},
    {"PluginNewInstance", [](ClassesTest&) {
         return reinterpret_cast<TAVInewInstance_fn>(tavhost::Host::Resolve(tavi::lookup::TAVInewInstance))(kCounter);
     }},
    {"PluginNewInstanceOfClass", [](ClassesTest&) {
         auto type = reinterpret_cast<TAVIGetClassRef_fn>(tavhost::Host::Resolve(tavi::lookup::TAVIGetClassRef));
         return reinterpret_cast<TAVInewInstanceOfClass_fn>(
             tavhost::Host::Resolve(tavi::lookup::TAVInewInstanceOfClass))(type(kCounter));
     }},
    {"CreateInstance", [](ClassesTest&) {
         auto type = reinterpret_cast<TAVIGetClassRef_fn>(tavhost::Host::Resolve(tavi::lookup::TAVIGetClassRef));
         return reinterpret_cast<TAVInewInstanceWithClass_fn>(
             tavhost::Host::Resolve(tavi::lookup::TAVInewInstanceWithClass))(type(kCounter));
     }},
    {"the plug-in's shared method, by class name", [](ClassesTest&) {
         auto create = reinterpret_cast<TAVIobjectStruct* (*)(int32_t)>(
             tavhost::SharedMethod(kCounter, "Create(level as Integer) as ProbeCounterQVR"));
         // A missing shared method gives null, which the ASSERT_NE in the test then reports.
         return create ? create(7) : nullptr;
     }},
};

// For each route, the constructor runs exactly once and stamps the data with the magic value and
// the next serial. The extra lock lets the object survive the first release. The second release
// runs the destructor, and its recorded magic and serial prove it saw this instance's data.
TEST_P(PluginClassesOnEveryHost, EveryCreationRunsTheConstructorOnceAndTheLastReleaseTheDestructor) {
    for (const CreationCase& c : kCreations) {
        SCOPED_TRACE(c.what);
        int32_t made = Counted("probe_CounterConstructed");
        int32_t ended = Counted("probe_CounterDestructed");
        TAVIobjectStruct* counter = c.make(*this);
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(Counted("probe_CounterConstructed"), made + 1);
        EXPECT_EQ(tavhost::ClassName(counter), kCounter);
        CounterData& data = Data(counter);
        EXPECT_EQ(data.self, &data) << "the constructor was handed this instance's data";
        EXPECT_EQ(data.magic, kCounterMagic);
        // Serials follow the constructor count: if 3 counters were made before, this one is number
        // 4.
        EXPECT_EQ(data.serial, made + 1);

        Service<TAVILockObject_fn>(tavi::lookup::TAVILockObject)(counter);
        host().Release(counter);
        EXPECT_EQ(Counted("probe_CounterDestructed"), ended) << "a reference is still held";
        host().Release(counter);
        EXPECT_EQ(Counted("probe_CounterDestructed"), ended + 1);
        EXPECT_EQ(*Probe<uint32_t*>("probe_CounterLastMagic"), kCounterMagic) << "the destructor saw its data intact";
        EXPECT_EQ(Counted("probe_CounterLastSerial"), made + 1) << "and it was this instance's";
    }
    // After every route, each constructed counter has also been destructed.
    EXPECT_EQ(Counted("probe_CounterConstructed"), Counted("probe_CounterDestructed"));
}

// The property, the typed service used for it, the value written, a reader of the field where the
// plug-in keeps it, the value expected in that field, and the value expected back through the
// getter.
struct PropertyCase {
    const char* what;
    const char* property;
    Via via;
    double written;
    double (*stored)(const CounterData& data);  // where the plug-in finds the value
    double expectedStored;
    double read;
};

// Direct fields store the written value, narrowed to their width: 70000 through the Int16 field
// keeps sixteen bits, 70000 − 65536 = 4464. The getter and setter pairs store a tenth of what is
// written and read back ten times the field: Scaled 420 stores 42, Gain 5.0 stores 0.5. Disarmed
// stores the inverse: 0 written, 1 kept.
const PropertyCase kProperties[] = {
    // Kept by the host in the instance data at the property's offset.
    {"an Integer field", "Level", Via::Int32, 42, [](const CounterData& d) { return double(d.level); }, 42, 42},
    {"a Double field", "Ratio", Via::Double, 2.5, [](const CounterData& d) { return d.ratio; }, 2.5, 2.5},
    {"an Int16 field keeps sixteen bits", "Small", Via::Int32, 70000,
     [](const CounterData& d) { return double(d.small); }, 4464, 4464},
    {"an Int64 field keeps all its bits", "Big", Via::Int64, 5e9, [](const CounterData& d) { return double(d.big); },
     5e9, 5e9},
    {"a Boolean field is one byte", "Armed", Via::Boolean, 1, [](const CounterData& d) { return double(d.armed); }, 1,
     1},
    // Served by the plug-in's getter and setter, which scale by their parameter word.
    {"an Integer getter and setter receive the parameter word", "Scaled", Via::Int32, 420,
     [](const CounterData& d) { return double(d.level); }, 42, 420},
    {"an Int64 getter and setter pass 64 bits", "Wide", Via::Int64, 6e10,
     [](const CounterData& d) { return double(d.big); }, 6e9, 6e10},
    {"a Single getter and setter pass a float", "Gain", Via::Single, 5.0, [](const CounterData& d) { return d.ratio; },
     0.5, 5.0},
    {"a Boolean getter and setter pass a bool", "Disarmed", Via::Boolean, 0,
     [](const CounterData& d) { return double(d.armed); }, 1, 0},
};

// Each case gets a fresh counter, so one property's write cannot affect another case's check.
TEST_P(PluginClassesOnEveryHost, PropertiesReachTheInstanceDataDirectlyOrThroughThePlugIn) {
    for (const PropertyCase& c : kProperties) {
        SCOPED_TRACE(c.what);
        TAVIobjectStruct* counter = tavhost::NewObject(kCounter);
        ASSERT_TRUE(Set(c.via, counter, c.property, c.written));
        // Reads the raw field through the CounterData view, which proves where the write landed
        // without trusting the getter.
        EXPECT_EQ(c.stored(Data(counter)), c.expectedStored);
        EXPECT_EQ(Get(c.via, counter, c.property), c.read);
        host().Release(counter);
    }
}

// Serial is a read-only instance field, and Doubled has only a getter. Writes to both are refused
// and leave the values as they were. A new counter has level 7, so Doubled answers 14.
TEST_P(PluginClassesOnEveryHost, ReadOnlyPropertiesRefuseWrites) {
    TAVIobjectStruct* counter = tavhost::NewObject(kCounter);
    int32_t serial = Data(counter).serial;
    EXPECT_FALSE(Set(Via::Int32, counter, "Serial", 99)) << "kept in the instance data";
    EXPECT_EQ(Get(Via::Int32, counter, "Serial"), serial);
    EXPECT_FALSE(Set(Via::Int32, counter, "Doubled", 99)) << "a getter alone";
    EXPECT_EQ(Get(Via::Int32, counter, "Doubled"), 14);
    EXPECT_EQ(Data(counter).level, 7);
    // The getter's type must match the property: Level is an Integer, so the Double getter is
    // refused and Get returns nullopt.
    EXPECT_FALSE(Get(Via::Double, counter, "Level")) << "an Integer does not read as a Double";
    host().Release(counter);
}

// Each holder keeps one reference, the destructor gives back those of its
// instance data, and the reference ledger shows nothing left over.
TEST_P(PluginClassesOnEveryHost, StringsAndObjectsInTheInstanceDataAreHeldOnceAndReleasedByTheDestructor) {
    TAVIobjectStruct* counter = tavhost::NewObject(kCounter);
    TAVIobjectStruct* partner = tavhost::NewObject(kCounter);
    // For each property, setting the same string twice must not take a second reference, and
    // setting a new one must give up the old. That is why single releases of first and second
    // balance their creation.
    for (const char* property : {"Label", "Title"}) {
        SCOPED_TRACE(property);
        TAVIstringStruct* first = String("first");
        TAVIstringStruct* second = String("second");
        EXPECT_TRUE(SetString(counter, property, first));
        EXPECT_TRUE(SetString(counter, property, first)) << "the same string again";
        EXPECT_TRUE(SetString(counter, property, second));
        host().Release(first);  // the counter let go of it: this was the last reference
        host().Release(second);
        TAVIstringStruct* held = GetString(counter, property);
        EXPECT_EQ(tavhost::Bytes(held), "second");
        host().Release(held);
    }
    // Label is the one kept in the instance data, so its final value is visible in the field
    // itself.
    EXPECT_EQ(tavhost::Bytes(Data(counter).label), "second");

    auto setObject = Service<TAVISetPropValueObject_fn>(tavi::lookup::TAVISetPropValueObject);
    EXPECT_TRUE(setObject(counter, "Partner", partner));
    EXPECT_EQ(Data(counter).partner, partner);
    host().Release(partner);
    // No counter has been destructed yet: the counter still holds partner after the test released
    // its own reference.
    EXPECT_EQ(Counted("probe_CounterDestructed"), 0) << "the counter holds its partner";
    TAVIobjectStruct* held = nullptr;
    EXPECT_TRUE(Service<TAVIGetPropValueObject_fn>(tavi::lookup::TAVIGetPropValueObject)(counter, "Partner", &held));
    EXPECT_EQ(held, partner);
    host().Release(held);

    // Releasing the counter runs its destructor, which gives up partner, so both destructors run
    // and the count reaches 2.
    host().Release(counter);
    EXPECT_EQ(Counted("probe_CounterDestructed"), 2) << "the partner died with its holder";
}

// On a new counter at level 7, bump by 3 returns 10. Nudge has a reading form and an assigning
// form: assigning 20 with step 1 leaves level 19, and reading with step 1 answers 20 again. A
// declaration with another parameter type, or one that names a shared method, gives null.
TEST_P(PluginClassesOnEveryHost, MethodsAreFoundByDeclarationAndTakeTheInstanceFirst) {
    TAVIobjectStruct* counter = tavhost::NewObject(kCounter);
    auto bump = MethodOf<int32_t (*)(TAVIobjectStruct*, int32_t)>(counter, "bump(BY as INTEGER) as integer");
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump(counter, 3), 10);
    auto nudge = MethodOf<int32_t (*)(TAVIobjectStruct*, int32_t)>(counter, "Nudge(step as Integer) as Integer");
    auto assignNudge = MethodOf<void (*)(TAVIobjectStruct*, int32_t, int32_t)>(
        counter, "Nudge(step as Integer, assigns value as Integer)");
    ASSERT_NE(nudge, nullptr);
    ASSERT_NE(assignNudge, nullptr);
    assignNudge(counter, 1, 20);
    EXPECT_EQ(Data(counter).level, 19);
    EXPECT_EQ(nudge(counter, 1), 20);
    EXPECT_EQ(MethodOf<TAVIfunction>(counter, "Bump(by as Double) as Integer"), nullptr);
    EXPECT_EQ(MethodOf<TAVIfunction>(counter, "Made() as Integer"), nullptr) << "shared, not an instance method";
    host().Release(counter);
}

// made() counts counters constructed so far, 1 after the single NewObject here. The names "limit"
// and "Limit" both resolve, the shared Limit starts out read as 300, and an instance property
// cannot be reached as a shared one.
TEST_P(PluginClassesOnEveryHost, SharedMembersNeedNoInstance) {
    auto made = reinterpret_cast<int32_t (*)()>(tavhost::SharedMethod(kCounter, "made() as integer"));
    ASSERT_NE(made, nullptr);
    TAVIobjectStruct* counter = tavhost::NewObject(kCounter);
    EXPECT_EQ(made(), 1);
    host().Release(counter);

    int32_t limit = 0;
    EXPECT_TRUE(tavhost::GetSharedProperty(kCounter, "limit", &limit));
    EXPECT_EQ(limit, 300) << "the getter scales by its parameter word";
    EXPECT_TRUE(tavhost::SetSharedProperty<int32_t>(kCounter, "Limit", 500));
    EXPECT_TRUE(tavhost::GetSharedProperty(kCounter, "Limit", &limit));
    EXPECT_EQ(limit, 500);
    EXPECT_FALSE(tavhost::GetSharedProperty(kCounter, "Level", &limit)) << "an instance property";
}

// "kcounterstep" and "kCounterName" both resolve, to the integer 5 and the string "tally". A name
// with no such constant gives null.
TEST_P(PluginClassesOnEveryHost, ConstantsAreReadByName) {
    const tavhost::ConstantDeclaration* step = tavhost::ClassConstant(kCounter, "kcounterstep");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->value.integerValue, 5);
    const tavhost::ConstantDeclaration* name = tavhost::ClassConstant(kCounter, "kCounterName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->value.stringValue, "tally");
    EXPECT_EQ(tavhost::ClassConstant(kCounter, "kCounterLimit"), nullptr);
}

// The probe's extension gives the host's Application class a BadgeCountQVR setter and getter that
// round-trip 9. MemoryBlock's methods are compared with the probe's own exported table: entries 0
// and 3 give functions, and entry 2 gives only a setter, so OwnerQVR has no reading form. The same
// name on another class gives null.
TEST_P(PluginClassesOnEveryHost, ExtensionsAddTheirMembersToTheHostsClasses) {
    TAVIobjectStruct* app = tavhost::NewObject("Application");
    auto setBadge = MethodOf<void (*)(TAVIobjectStruct*, int32_t)>(app, "BadgeCountQVR(assigns value as Integer)");
    auto badge = MethodOf<int32_t (*)(TAVIobjectStruct*)>(app, "BadgeCountQVR as Integer");
    ASSERT_NE(setBadge, nullptr);
    ASSERT_NE(badge, nullptr);
    setBadge(app, 9);
    EXPECT_EQ(badge(app), 9);

    const TAVImethodDefinition* own = Probe<TAVImethodDefinition*>("probe_MemoryBlockMethods");
    TAVIobjectStruct* block = tavhost::NewObject("MemoryBlock");
    EXPECT_EQ(MethodOf<TAVIfunction>(block, "ChecksumQVR as Integer"), own[0].function);
    EXPECT_EQ(MethodOf<TAVIfunction>(block, "OwnerQVR(assigns value as String)"), own[2].setter) << "a lone setter";
    EXPECT_EQ(MethodOf<TAVIfunction>(block, "OwnerQVR as String"), nullptr);
    EXPECT_EQ(MethodOf<TAVIfunction>(block, "ByteAtQVR(offset as Integer) as Integer"), own[3].function);
    EXPECT_EQ(MethodOf<TAVIfunction>(app, "ChecksumQVR as Integer"), nullptr) << "another class's extension";

    // Only the direct form of an extension carries its properties.
    std::optional<double> dockSize = Get(Via::Int32, app, "DockSizeQVR");
    // Hosts that take extensions as modules answer nullopt for DockSizeQVR; the others answer 64.
    if (GetParam().extensionsAsModules) EXPECT_FALSE(dockSize);
    else EXPECT_EQ(dockSize, 64) << "the getter answers its parameter word";
    host().Release(block);
    host().Release(app);
}

// Console and web programs have an application object too, under a class
// name of their own that still tells the kind of program; an extension of
// "Application" reaches it in both forms.
TEST_P(PluginClassesOnEveryHost, ExtensionsOfApplicationReachTheApplicationOfEveryKind) {
    // Each kind restarts the probe on a new host of the row's version with that kind of
    // application.
    for (tavhost::AppKind kind : {tavhost::AppKind::Console, tavhost::AppKind::Web}) {
        tavhost::HostConfig config;
        config.version = GetParam().hostVersion;
        config.app = kind;
        StartProbe(config);
        TAVIobjectStruct* app = tavhost::TheApplication();
        SCOPED_TRACE(tavhost::ClassName(app));
        // No class is named Application here, yet the extension still reaches the application
        // object.
        EXPECT_EQ(Service<TAVIGetClassRef_fn>(tavi::lookup::TAVIGetClassRef)("Application"), nullptr);
        auto setBadge = MethodOf<void (*)(TAVIobjectStruct*, int32_t)>(app, "BadgeCountQVR(assigns value as Integer)");
        auto badge = MethodOf<int32_t (*)(TAVIobjectStruct*)>(app, "BadgeCountQVR as Integer");
        ASSERT_NE(setBadge, nullptr);
        ASSERT_NE(badge, nullptr);
        setBadge(app, 4);
        EXPECT_EQ(badge(app), 4);
    }
}

// Asking for the instance data of a host class's object gives null and logs one ledger problem.
// The problem is cleared once it has been checked.
TEST_P(PluginClassesOnEveryHost, OnlyObjectsOfPlugInClassesHaveInstanceData) {
    TAVIobjectStruct* app = tavhost::NewObject("Application");
    EXPECT_EQ(PluginData(app), nullptr);
    EXPECT_THAT(host().ledger().problems(), ElementsAre(HasSubstr("is not of a plug-in's class")));
    host().ledger().ClearProblems();
    host().Release(app);
}

// One instantiation per host row, each named after its label.
INSTANTIATE_TEST_SUITE_P(PluginClassHosts, PluginClassesOnEveryHost, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return CaseName(info.param.what); });

// --- The life of the class and its objects.

class PluginClasses : public ClassesTest {
protected:
    // Calls the probe's export that registers ProbeSizedQVR with the given instance size. It
    // returns 1 when the class is registered and 0 when it is refused.
    int32_t RegisterSized(uint32_t size) { return Probe<int32_t (*)(uint32_t)>("probe_RegisterClassOfSize")(size); }
};

TEST_F(PluginClasses, TheInstanceDataHasTheRoundedSizeAndStartsZeroed) {
    StartProbe();
    // 40 bytes are requested, but all 48 are checked as zero, so the block is rounded up beyond
    // the request.
    ASSERT_EQ(RegisterSized(40), 1);
    TAVIobjectStruct* sized = tavhost::NewObject("ProbeSizedQVR");
    auto* data = static_cast<unsigned char*>(PluginData(sized));
    ASSERT_NE(data, nullptr);
    unsigned char zeros[48] = {};
    EXPECT_EQ(std::memcmp(data, zeros, sizeof zeros), 0);
    // All 48 bytes are the instance's: the memory checker of the sanitized build sees it.
    std::memset(data, 0xA5, 48);
    host().Release(sized);
}

// A second registration under the same class name, even with another size, is refused with 0 and
// exactly one recorded error.
TEST_F(PluginClasses, AClassNameTheHostHasAlreadyIsRefused) {
    StartProbe();
    EXPECT_EQ(RegisterSized(16), 1);
    EXPECT_EQ(RegisterSized(32), 0);
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(),
                ElementsAre(HasSubstr("the host has a class named ProbeSizedQVR already")));
}

// Restarting the host drops the leftover counter. The count of constructed counters stays at 1 and
// of destructed ones at 0, so the plug-in's destructor was never called.
TEST_F(PluginClasses, AHostThatStopsFreesLeftoverInstancesWithoutCallingThePlugIn) {
    StartProbe();
    tavhost::NewObject(kCounter);
    StartHost({});
    EXPECT_EQ(Counted("probe_CounterConstructed"), 1);
    EXPECT_EQ(Counted("probe_CounterDestructed"), 0);
}

}  // namespace
