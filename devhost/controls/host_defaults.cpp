// What the host tells a new control (its caption, font and font size, from
// the host's configuration) and what it keeps of a plug-in's assertion
// reports.
#include <cstdio>
#include <vector>

#include "classes/strings.h"
#include "controls/control_state.h"
#include "core/host.h"

namespace tavhost {

namespace controls {

namespace {

std::vector<AssertReport> gReports;

// The caption and font name come with one reference for the caller.
TAVIstringStruct* DefaultCaption() {
    return NewString(Host::Instance().config().defaultControlCaption, kTAVIEncodingUTF8);
}

TAVIstringStruct* DefaultFont() { return NewString(Host::Instance().config().defaultControlFont, kTAVIEncodingUTF8); }

int32_t DefaultFontSize() { return Host::Instance().config().defaultControlFontSize; }

const char* OrEmpty(const char* text) { return text ? text : ""; }

void Assert(const char* file, int32_t line, const char* condition, const char* message, const char* detail) {
    gReports.push_back({OrEmpty(file), line, OrEmpty(condition), OrEmpty(message), OrEmpty(detail)});
    std::fprintf(stderr, "TavoraAssert: %s:%d: %s %s %s\n", OrEmpty(file), int(line), OrEmpty(condition),
                 OrEmpty(message), OrEmpty(detail));
}

}  // namespace

void AddDefaultServices(ServiceTable& table) {
    table.insert({
        TAV_PROVIDE(TAVIDefaultControlCaption, DefaultCaption),
        TAV_PROVIDE(TAVIDefaultControlFont, DefaultFont),
        TAV_PROVIDE(TAVIDefaultControlFontSize, DefaultFontSize),
        TAV_PROVIDE(TAVIAssert, Assert),
    });
}

void StartDefaults() { gReports.clear(); }

}  // namespace controls

const std::vector<AssertReport>& AssertReports() { return controls::gReports; }

}  // namespace tavhost
