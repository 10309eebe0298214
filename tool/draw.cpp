// tavtool draw: a control a plug-in registered, made in the host's window,
// its properties set through its own setters, and drawn to a PNG.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "core/host.h"
#include "graphics/png.h"
#include "invoke/invoke.h"
#include "language/declaration.h"
#include "language/names.h"
#include "registry/registry.h"
#include "tool.h"

namespace tavtool {
namespace {

using tavhost::Host;

const TAVIcontrol* RegisteredControl(const std::string& name) {
    for (const tavhost::Registration& r : tavhost::Registry::Instance().registrations()) {
        if (r.kind != tavhost::RecordKind::Control || !r.accepted) continue;
        const auto* control = static_cast<const TAVIcontrol*>(r.record);
        if (control->name && tavhost::EqualsNoCase(control->name, name)) return control;
    }
    return nullptr;
}

// Sets `assignment` (NAME=VALUE) through the property's own setter, called as
// the host calls it: f(instance, parameter, value), the value read as the
// property's type.
void SetControlProperty(TAVIcontrolInstance* control, const TAVIcontrol& record, const std::string& assignment) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) Fail("draw takes properties as NAME=VALUE, not " + assignment);
    const std::string name = assignment.substr(0, equals);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < record.propertyCount; ++i) {
        const TAVIproperty& p = tavhost::PropertyAt(record.properties, i, record.version);
        names.push_back(p.name ? p.name : "?");
        if (!p.name || !tavhost::EqualsNoCase(p.name, name)) continue;
        if (!p.setter) Fail(name + " of " + record.name + " is read-only");
        auto declaration =
            tavhost::ParseMethodDeclaration(std::string("Set(parameter As Integer, value As ") + p.type + ")");
        if (!std::holds_alternative<tavhost::Declaration>(declaration))
            Fail(name + " has a type the host cannot read: " + p.type);
        tavhost::Invocation set = tavhost::InvokeOn(control, p.setter, std::get<tavhost::Declaration>(declaration),
                                                    {std::to_string(p.parameter), assignment.substr(equals + 1)});
        if (!set.called()) Fail(name + ": " + set.refusal);
        if (set.raised) Fail(name + ": exception " + set.raised->className + ": " + set.raised->message, kFailed);
        return;
    }
    Fail(record.name + std::string(" has no property ") + name +
         (names.empty() ? std::string(" (it has none)") : "; it has " + WrappedList(names, 0)));
}

}  // namespace

int Draw(const Options& options) {
    if (options.operands.size() < 3) return Usage("draw needs a plug-in and a control");
    if (options.out.empty()) return Usage("draw needs --out PATH.png");
    Host& host = Host::Instance();
    host.Reset(options.config);
    if (!LoadPlugins(options, {options.operands[1]})) return kBadUsage;
    PrintRegistrationErrors();
    const TAVIcontrol* record = RegisteredControl(options.operands[2]);
    if (!record) Fail("no control " + options.operands[2] + " is registered");
    const auto [width, height] = options.size.value_or(
        std::pair<int32_t, int32_t>{int32_t(record->defaultWidth), int32_t(record->defaultHeight)});

    const uint64_t mark = host.ledger().Mark();
    const size_t problemsBefore = host.ledger().problems().size();
    int status = kDone;
    {
        TAVIcontrolInstance* control = tavhost::NewControl(record->name, {0, 0, int16_t(height), int16_t(width)});
        if (!control) Fail(std::string("the host could not make a ") + record->name);
        try {
            for (size_t i = 3; i < options.operands.size(); ++i)
                SetControlProperty(control, *record, options.operands[i]);
        } catch (...) {
            host.Release(control);
            throw;
        }
        tavhost::SetControlEnabled(control, !options.disabled);
        tavhost::Pixels pixels;
        std::string error;
        if (!tavhost::ClearControlPixels(control) || !tavhost::RedrawControl(control) ||
            !tavhost::ReadControlPixels(control, pixels)) {
            std::fprintf(stderr, "tavtool: the control could not be drawn (is DISPLAY an X server?)\n");
            status = kFailed;
        } else if (!tavhost::WritePng(options.out, pixels, false, error)) {
            std::fprintf(stderr, "tavtool: %s\n", error.c_str());
            status = kBadUsage;
        } else {
            std::printf("%s %dx%d drawn to %s\n", record->name, width, height, options.out.c_str());
        }
        host.Release(control);
    }
    if (!CheckLedger(mark, problemsBefore)) return kUnbalanced;
    return status;
}
}  // namespace tavtool
