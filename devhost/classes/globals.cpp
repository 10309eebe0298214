// Host global methods and the host's state: debug mode, run time, the event
// loop and message boxes.
#include "classes/globals.h"

#include <ctime>
#include <utility>
#include <vector>

#include "classes/objects.h"
#include "classes/strings.h"
#include "core/host.h"
#include "core/room.h"
#include "language/declaration.h"

namespace tavhost {

namespace {

std::vector<std::pair<Declaration, TAVIfunction>> gMethods;
std::deque<std::string> gCalls;
std::optional<int32_t> gDrivenTicks;

TAVIfunction LoadGlobalMethod(const char* module, const char* declaration) {
    // Only the host's own global methods live outside a module.
    if (module || !declaration) return nullptr;
    return GlobalMethod(declaration);
}

bool InDebugMode() { return Host::Instance().config().debugMode; }
bool InRuntime() { return Host::Instance().config().inRuntime; }
void YieldToTW() {}

void MessageBox(TAVIstringStruct* message) {
    // A development host has no dialog to show; the message must still be a live string.
    LiveString(message, "RuntimeMsgBox");
}

// "Ticks() as Integer": sixtieths of a second of the monotonic clock.
int32_t Ticks() {
    if (gDrivenTicks) return *gDrivenTicks;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int32_t>(static_cast<int64_t>(now.tv_sec) * 60 + now.tv_nsec / (1000000000 / 60));
}

void AddGlobalServices(ServiceTable& table) {
    table.insert({
        TAV_PROVIDE(TAVILoadFrameworkMethod, LoadGlobalMethod),
        TAV_PROVIDE(TAVIInDebugMode, InDebugMode),
        TAV_PROVIDE(TAVIinRuntime, InRuntime),
        TAV_PROVIDE(TAVIYieldToTW, YieldToTW),
        TAV_PROVIDE(TAVIMessageBox, MessageBox),
    });
}

void StartGlobals() {
    gMethods.clear();
    gCalls.clear();
    gDrivenTicks.reset();
    AddGlobalMethod("Ticks() as Integer", reinterpret_cast<TAVIfunction>(&Ticks));
}

}  // namespace

void SetTicks(int32_t ticks) { gDrivenTicks = ticks; }
void AdvanceTicks(int32_t ticks) { gDrivenTicks = (gDrivenTicks ? *gDrivenTicks : Ticks()) + ticks; }
void UseRealTicks() { gDrivenTicks.reset(); }

void AddGlobalMethod(const char* declaration, TAVIfunction function) {
    gMethods.emplace_back(std::get<Declaration>(ParseMethodDeclaration(declaration)), function);
}

TAVIfunction GlobalMethod(const char* declaration) {
    auto parsed = ParseMethodDeclaration(declaration);
    if (!std::holds_alternative<Declaration>(parsed)) return nullptr;
    for (const auto& [known, function] : gMethods) {
        if (!SameSignature(known, std::get<Declaration>(parsed))) continue;
        if (Host::Instance().config().hiddenGlobalMethods.count(known.name)) return nullptr;
        return function;
    }
    return nullptr;
}

const std::deque<std::string>& GlobalCalls() { return gCalls; }

void LogGlobalCall(std::string call) {
    gCalls.push_back(std::move(call));
    if (gCalls.size() > kGlobalCallsKept) gCalls.pop_front();
}

const Room globalsRoom{"global methods", &AddGlobalServices, &StartGlobals};

}  // namespace tavhost
