// All seven plug-ins in one process, as a host that loads its whole plug-in
// folder has them, opened into the loader's local scope (the runtime's way)
// and into its global scope (as some hosts open libraries): each registers
// exactly what it registers alone and answers its members, with the ledger
// balanced. Each library exports its entry point alone, so neither scope lets
// one library's calls reach another's copy of the framework.
#include <unistd.h>

#include <map>

#include "controls/controls.h"
#include "plugin_members.h"

namespace {

using tavhost::Plugin;

class SharedProcess : public tavtest::PluginMembersTest, public ::testing::WithParamInterface<Plugin::Scope> {
protected:
    void LoadAllSeven() {
        for (const std::string& name : tavtest::AllPlugins()) LoadPath(tavtest::PluginPath(name), true, GetParam());
    }
};

TEST_P(SharedProcess, EachRegistersWhatItRegistersAlone) {
    std::map<std::string, std::string> alone;
    for (const std::string& name : tavtest::AllPlugins()) {
        StartHost({});
        Load(name);
        alone[name] = tavhost::Registry::Instance().Listing(name);
        EXPECT_FALSE(alone[name].empty()) << name;
    }
    StartHost({});
    LoadAllSeven();
    for (const std::string& name : tavtest::AllPlugins())
        EXPECT_EQ(tavhost::Registry::Instance().Listing(name), alone[name]) << name;
    EXPECT_THAT(tavhost::Registry::Instance().registrationErrors(), ::testing::IsEmpty());
}

TEST_P(SharedProcess, EachAnswersItsMembers) {
    LoadAllSeven();

    // libTWNetCodecs
    TAVIstringStruct* abc = String("abc");
    auto encode = Global<TAVIstringStruct* (*)(TAVIstringStruct*, int32_t)>(
        "EncodeBase64(data As String, lineWrap As Integer = 76) As String");
    TAVIstringStruct* encoded = encode(abc, 76);
    EXPECT_EQ(tavhost::Bytes(encoded), "YWJj");
    host().Release(encoded);

    // qvrutil
    TAVIstringStruct* digits = String("123456789");
    EXPECT_EQ(Global<uint16_t (*)(TAVIstringStruct*)>("ModBusCalculateRTUMessageCRCQVR(data as string) as UInt16")(digits),
              0x4B37);
    host().Release(digits);

    // qvrprocess
    EXPECT_EQ(Shared<int32_t (*)()>("ProcessQVR", "CurrentProcessID as integer")(), getpid());

    // qvrtext refuses on Linux, through the host's exception.
    TAVIpictureStruct* canvas = tavhost::NewHostPicture(8, 8);
    TAVIgraphicsStruct* graphics = tavhost::PictureGraphics(canvas);
    host().Release(canvas);  // the graphics object holds its picture
    double width = -1, height = -1;
    EXPECT_FALSE((Member<bool (*)(TAVIobjectStruct*, TAVIstringStruct*, double*, double*, int32_t)>(
        "Graphics", "MeasureRotatedTextQVR(text as string, byref Width as double, byref Height as double, "
                    "FontWidth as Integer = 0) as Boolean")(
        reinterpret_cast<TAVIobjectStruct*>(graphics), abc, &width, &height, 0)));
    std::optional<tavhost::RaisedException> raised = tavhost::TakeException();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->className, "UnsupportedOperationException");
    EXPECT_EQ(width, 0.0);
    host().Release(graphics);
    host().Release(abc);

    // qvrscreenshot decodes a raw string (blue, green, red, unused; the rows
    // bottom up) and qvrpicture turns the picture it made.
    TAVIstringStruct* raw = String(std::string("\x03\x02\x01\x00\x06\x05\x04\x00", 8), kTAVIEncodingNone);
    TAVIpictureStruct* decoded = Global<TAVIpictureStruct* (*)(int32_t, int32_t, int32_t, TAVIstringStruct*)>(
        "ScreenshotFromStringQVR(Width as integer, Height as integer, RowBytes as integer, data as string) "
        "as picture")(2, 1, 8, raw);
    host().Release(raw);
    ASSERT_NE(decoded, nullptr);
    TAVIpictureStruct* turned = Member<TAVIpictureStruct* (*)(TAVIpictureStruct*)>(
        "Picture", "Rotate90QVR as picture")(decoded);
    ASSERT_NE(turned, nullptr);
    tavhost::Pixels pixels;
    ASSERT_TRUE(tavhost::ReadPicturePixels(turned, pixels));
    ASSERT_EQ(pixels.width, 1);
    ASSERT_EQ(pixels.height, 2);
    EXPECT_EQ(pixels.at(0, 0) & 0xFFFFFF, 0x040506u) << "a quarter turn to the left: the right pixel on top";
    EXPECT_EQ(pixels.at(0, 1) & 0xFFFFFF, 0x010203u);
    host().Release(turned);
    host().Release(decoded);

    // libTWFacetKit draws a control in the host's window.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the control draws on the suite's X server";
    TAVIcontrolInstance* separator = tavhost::NewControl("Separator", TAVIrect{0, 0, 4, 20});
    ASSERT_NE(separator, nullptr);
    ASSERT_TRUE(tavhost::ClearControlPixels(separator, 0x123456));
    ASSERT_TRUE(tavhost::RedrawControl(separator));
    tavhost::Pixels face;
    ASSERT_TRUE(tavhost::ReadControlPixels(separator, face));
    EXPECT_EQ(face.at(5, 2), 0xFF8F8F8Fu) << "the etched line's dark half, across the middle";
    EXPECT_EQ(face.at(5, 3), 0xFFFFFFFFu) << "its light half, below";
    EXPECT_EQ(face.at(5, 1), 0xFF123456u) << "untouched above the line";
    host().Release(separator);
}

INSTANTIATE_TEST_SUITE_P(Scopes, SharedProcess, ::testing::Values(Plugin::Scope::Local, Plugin::Scope::Global),
                         [](const auto& info) { return info.param == Plugin::Scope::Local ? "local" : "global"; });

}  // namespace
