// tavtool reference DIR [PLUGIN.so...]: an HTML reference of what the
// plug-ins register, as a host of the chosen version sees it, with what each
// member does (kept beside its declaration in the plug-in's table), the
// exceptions it can raise and what hosts of other versions register instead.
#ifndef TAVORA_TOOL_REFERENCE_H
#define TAVORA_TOOL_REFERENCE_H

#include "tool.h"

namespace tavtool {

int Reference(const Options& options);

}  // namespace tavtool

#endif
