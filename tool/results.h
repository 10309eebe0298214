// Results of a call as the tool prints them: one line on standard output.
#ifndef TAVORA_TOOL_RESULTS_H
#define TAVORA_TOOL_RESULTS_H

#include <string>

#include "invoke/invoke.h"

namespace tavtool {

// Numbers in decimal, colours as &cRRGGBB, reals in their shortest exact
// form, strings quoted with their byte count and encoding, objects by class
// name, pictures by size, nil for a null reference; nothing for a method
// without a result.
void PrintResult(const tavhost::Result& result);

// "picture 30x20", with " with alpha channel" or " with mask" when it has one.
std::string DescribePicture(TAVIpictureStruct* picture);

}  // namespace tavtool

#endif
