// Results of a call as the tool prints them: one line on standard output.
#ifndef TAVORA_TOOL_RESULTS_H
#define TAVORA_TOOL_RESULTS_H

#include "invoke/invoke.h"

namespace tavtool {

// Numbers in decimal, colours as &cRRGGBB, reals in their shortest exact
// form, strings quoted with their byte count and encoding, objects by class
// name, nil for a null reference; nothing for a method without a result.
void PrintResult(const tavhost::Result& result);

}  // namespace tavtool

#endif
