// Running the tool's command again in a child process with a command line
// of the user's choosing, for plug-ins that read the program's arguments.
// The child is this same program; it finds the tool's own arguments through
// a descriptor it inherits, so its command line holds only what it was asked
// to hold.
#ifndef TAVORA_TOOL_CHILD_RUN_H
#define TAVORA_TOOL_CHILD_RUN_H

#include <optional>
#include <string>
#include <vector>

namespace tavtool {

// "a,,b" as the items a, "" and b; "" is one empty item.
std::vector<std::string> SplitList(const std::string& list);

// Runs the tool with `toolArguments` in a child process whose command line
// is `commandLine`, and answers the child's exit status (128 + N when signal
// N ends it); nullopt, with the reason in `error`, when no child could be started.
std::optional<int> RunInChild(const std::vector<std::string>& commandLine,
                              const std::vector<std::string>& toolArguments, std::string& error);

// In a child started by RunInChild: the tool's arguments, which it takes
// over (they are read once). Nullopt in any other process.
std::optional<std::vector<std::string>> TakeForwardedArguments();

}  // namespace tavtool

#endif
