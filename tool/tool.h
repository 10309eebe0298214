// What the commands of tavtool share: their options, exit statuses, the
// failure that stops a command, and the loading of plug-ins into the host.
#ifndef TAVORA_TOOL_TOOL_H
#define TAVORA_TOOL_TOOL_H

#include <cstdint>
#include <optional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/host.h"

namespace tavtool {

enum ExitStatus { kDone = 0, kFailed = 1, kBadUsage = 2, kUnbalanced = 3 };

// Thrown for anything that stops the tool before or instead of a call; its
// text goes to standard error and the tool exits with its status.
struct Failure {
    int status;
    std::string message;
};

[[noreturn]] inline void Fail(std::string message, int status = kBadUsage) {
    throw Failure{status, std::move(message)};
}

struct Options {
    tavhost::HostConfig config;
    std::vector<std::string> operands;
    std::string out;      // where a picture result goes
    std::string outSelf;  // where the instance goes after the call
    std::string items;    // the method that reaches the items of a list result
    bool time = false;
    std::optional<std::pair<int32_t, int32_t>> size;  // of a control drawn
    bool disabled = false;
    // draw: what a window system does to the control before it is drawn
    std::vector<std::string> states;                  // --state, each a list: pressed,hover,focused
    std::optional<std::pair<int32_t, int32_t>> at;    // where the pointer is, in the control
    int32_t ticks = 0;
    std::optional<uint32_t> background;               // 0x00RRGGBB
    bool offscreen = false;
    bool menuOpen = false;
    std::vector<std::string> rows;                    // menu rows; "-" a separator
    tavhost::Plugin::Scope scope = tavhost::Plugin::Scope::Local;
    std::vector<std::string> with;  // plug-ins loaded and started before the one named
    uint64_t failAllocation = 0;    // the call's first host value refused; 0: none
};

// Prints `problem` (if any) and the usage to standard error; kBadUsage.
int Usage(const char* problem);

// `items` joined by ", ", to go on after text that ends at column `indent`:
// wrapped before column 80, with every further line indented to `indent`.
std::string WrappedList(const std::vector<std::string>& items, size_t indent);

// The plug-ins of --with, in order, and then the ones named, loaded and
// started; false (with a message) when any cannot be loaded. They stay
// loaded until the tool exits: registered records point into them.
bool LoadPlugins(const Options& options, const std::vector<std::string>& named);
// The plug-ins loaded so far, in order.
const std::vector<std::unique_ptr<tavhost::Plugin>>& LoadedPlugins();
void PrintRegistrationErrors();
// Reports what the ledger recorded since `mark`; true when it is balanced.
bool CheckLedger(uint64_t mark, size_t problemsBefore);

// The commands; each takes the parsed options and answers the exit status.
int List(const Options& options);
int Call(const Options& options);
int Draw(const Options& options);
int Gallery(const Options& options);

}  // namespace tavtool

#endif
