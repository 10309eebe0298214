// Host exceptions raised by the framework: class, Message and ErrorNumber as
// a program's exception handler sees them.
#include "probe_fixture.h"

namespace {

using tavtest::CaseName;
using tavtest::ProbeTest;

class ErrorsTest : public ProbeTest {
protected:
    void SetUp() override {
        ProbeTest::SetUp();
        StartProbe();
    }

    // Takes the pending host exception. When none was raised it records a failure and returns a
    // default-built RaisedException, so the field checks that follow still run and fail instead of
    // the test stopping on an empty optional.
    tavhost::RaisedException Raised() {
        std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
        EXPECT_TRUE(raised) << "nothing was raised";
        return raised.value_or(tavhost::RaisedException{});
    }
};

// One out-of-bounds call and the message it must produce. The limit is exclusive, so the range
// printed ends at limit minus one: minimum 0 and limit 10 read as "Range is 0 to 9".
struct OutOfBoundsCase {
    const char* what;
    int64_t value, minimum, limit;
    const char* parameter;
    const char* method;
    const char* message;
};

class OutOfBounds : public ErrorsTest, public ::testing::WithParamInterface<OutOfBoundsCase> {};

TEST_P(OutOfBounds, NamesTheParameterAndTheRange) {
    const OutOfBoundsCase& c = GetParam();
    // Probe looks up the named probe entry and calls it as this function type, passing the case's
    // five fields in order.
    Probe<void (*)(int64_t, int64_t, int64_t, const char*, const char*)>("probe_RaiseOutOfBounds")(
        c.value, c.minimum, c.limit, c.parameter, c.method);
    tavhost::RaisedException raised = Raised();
    EXPECT_EQ(raised.className, "OutOfBoundsException");
    EXPECT_EQ(raised.message, c.message);
    // An out-of-bounds exception always carries error number 0, whatever the value or range.
    EXPECT_EQ(raised.errorNumber, 0);
}

// A null method drops the "to method ..." words but keeps both spaces around them. A null
// parameter name prints "?". A limit of 0 gives "0 to -1". Values beyond 32 bits print in full.
// Each case is named from its what text.
INSTANTIATE_TEST_SUITE_P(
    Messages, OutOfBounds,
    ::testing::Values(
        OutOfBoundsCase{"too big with a method", 12, 0, 10, "index", "Item",
                        "Parameter index to method Item is too big. Range is 0 to 9, but value is 12."},
        OutOfBoundsCase{"too small without a method has two spaces", -1, 0, 10, "index", nullptr,
                        "Parameter index  is too small. Range is 0 to 9, but value is -1."},
        OutOfBoundsCase{"a null parameter name prints as a question mark", 5, 0, 5, nullptr, "",
                        "Parameter ?  is too big. Range is 0 to 4, but value is 5."},
        OutOfBoundsCase{"an empty range still reads as a range", 0, 0, 0, "index", "",
                        "Parameter index  is too big. Range is 0 to -1, but value is 0."},
        OutOfBoundsCase{"64-bit values print whole", 5000000000, -5000000000, 4000000000, "offset", "Seek",
                        "Parameter offset to method Seek is too big. Range is -5000000000 to 3999999999, but "
                        "value is 5000000000."}),
    [](const auto& info) { return CaseName(info.param.what); });

// The class, message and number given to probe_Raise reach the handler unchanged.
TEST_F(ErrorsTest, MessageAndNumberReachTheProgram) {
    Probe<void (*)(const char*, const char*, int)>("probe_Raise")("NilObjectException", "folderitem is nil", 7);
    tavhost::RaisedException raised = Raised();
    EXPECT_EQ(raised.className, "NilObjectException");
    EXPECT_EQ(raised.message, "folderitem is nil");
    EXPECT_EQ(raised.errorNumber, 7);
}

// A class name the host does not know still raises, as RuntimeException, keeping the message and
// number.
TEST_F(ErrorsTest, UnknownClassFallsBackToRuntimeException) {
    Probe<void (*)(const char*, const char*, int)>("probe_Raise")("NoSuchException", "kept", 3);
    tavhost::RaisedException raised = Raised();
    EXPECT_EQ(raised.className, "RuntimeException");
    EXPECT_EQ(raised.message, "kept");
    EXPECT_EQ(raised.errorNumber, 3);
}

TEST_F(ErrorsTest, NilMessageGivesAnEmptyMessage) {
    Probe<void (*)(const char*, const char*, int)>("probe_Raise")("RuntimeException", nullptr, 0);
    EXPECT_EQ(Raised().message, "");
}

// With the host's PluginNewInstance hidden, probe_Raise produces no exception at all, so nothing
// is left to take.
TEST_F(ErrorsTest, WithoutAnyExceptionClassNothingIsRaised) {
    StartProbe();
    host().Hide("PluginNewInstance");
    Probe<void (*)(const char*, const char*, int)>("probe_Raise")("RuntimeException", "lost", 0);
    EXPECT_FALSE(tavhost::TakeException());
}

// The three parts are joined as given, with no separator added: "Only " + "for Mac OS." makes
// "Only for Mac OS.", and the nil middle part adds nothing.
TEST_F(ErrorsTest, ThreePartsAreJoinedAndNilPartsSkipped) {
    auto raise = Probe<void (*)(const char*, const char*, const char*, const char*)>("probe_RaiseParts");
    raise("UnsupportedOperationException", "Only ", nullptr, "for Mac OS.");
    tavhost::RaisedException raised = Raised();
    EXPECT_EQ(raised.className, "UnsupportedOperationException");
    EXPECT_EQ(raised.message, "Only for Mac OS.");
}

TEST_F(ErrorsTest, QuickTimeIsNotAvailable) {
    Probe<void (*)()>("probe_RaiseQuickTime")();
    tavhost::RaisedException raised = Raised();
    EXPECT_EQ(raised.className, "UnsupportedOperationException");
    EXPECT_EQ(raised.message, "QuickTime not available on Linux.");
}

// One kind of C++ throw, named by thrown, and the host exception it must become. A null message
// leaves the message unchecked.
struct TranslationCase {
    const char* thrown;
    const char* className;
    const char* message;
};

class Translation : public ErrorsTest, public ::testing::WithParamInterface<TranslationCase> {};

TEST_P(Translation, CppExceptionsBecomeHostExceptions) {
    const TranslationCase& c = GetParam();
    // probe_Translate answers 0 when the work threw, and the throw must have been turned into a
    // pending host exception.
    EXPECT_EQ(Probe<int (*)(const char*)>("probe_Translate")(c.thrown), 0) << "the work failed";
    tavhost::RaisedException raised = Raised();
    EXPECT_EQ(raised.className, c.className);
    // Only cases with a known message check it; bad_cast and a plain exception are checked by
    // class alone.
    if (c.message) {
        EXPECT_EQ(raised.message, c.message);
    }
}

// out_of_range and overflow_error both map to OutOfBoundsException. invalid_argument,
// runtime_error, a plain exception and a thrown int all map to RuntimeException, the int with a
// fixed message. bad_alloc gets its own fixed message.
INSTANTIATE_TEST_SUITE_P(
    Thrown, Translation,
    ::testing::Values(TranslationCase{"bad_alloc", "OutOfMemoryException", "Failed to allocate memory."},
                      TranslationCase{"out_of_range", "OutOfBoundsException", "index 7 out of range"},
                      TranslationCase{"overflow_error", "OutOfBoundsException", "too many"},
                      TranslationCase{"invalid_argument", "RuntimeException", "not a number"},
                      TranslationCase{"runtime_error", "RuntimeException", "went wrong"},
                      TranslationCase{"bad_cast", "IllegalCastException", nullptr},
                      TranslationCase{"exception", "RuntimeException", nullptr},
                      TranslationCase{"int", "RuntimeException", "Sorry, but there was an unnamed C++ Exception."}),
    [](const auto& info) { return CaseName(info.param.thrown); });

// The guard a registered member runs in: the same host exception, a nil
// answer, and the view the member held released on the way out.
TEST_P(Translation, NothingEscapesARegisteredMember) {
    const TranslationCase& c = GetParam();
    using Member = TAVIstringStruct* (*)(TAVIstringStruct*, const char*);
    // The probe symbol holds a pointer to the member's function pointer, so it is read through
    // once before the call.
    Member member = *Probe<const Member*>("probe_GuardedEchoOrThrow");
    TAVIstringStruct* text = String("held");
    // A throw inside the guarded member comes back as a nil answer, with the host exception left
    // pending.
    EXPECT_EQ(member(text, c.thrown), nullptr);
    EXPECT_EQ(Raised().className, c.className);
    // Only the test's own reference is released here.
    host().Release(text);
}

TEST_F(ErrorsTest, WorkThatSucceedsRaisesNothing) {
    // "none" throws nothing: Translate answers 1 and the guarded member echoes its argument.
    EXPECT_EQ(Probe<int (*)(const char*)>("probe_Translate")("none"), 1);
    EXPECT_FALSE(tavhost::TakeException());
    using Member = TAVIstringStruct* (*)(TAVIstringStruct*, const char*);
    TAVIstringStruct* text = String("held");
    TAVIstringStruct* echoed = (*Probe<const Member*>("probe_GuardedEchoOrThrow"))(text, "none");
    EXPECT_EQ(tavhost::Bytes(echoed), "held");
    EXPECT_FALSE(tavhost::TakeException());
    // The echoed string is a reference the caller owns, released apart from the original.
    host().Release(echoed);
    host().Release(text);
}

}  // namespace
