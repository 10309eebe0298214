// Results of a call as the tool prints them on standard output.
#ifndef TAVORA_TOOL_RESULTS_H
#define TAVORA_TOOL_RESULTS_H

#include <string>
#include <vector>

#include "invoke/invoke.h"

namespace tavtool {

// Numbers in decimal, colours as &cRRGGBB, reals in their shortest exact
// form, strings quoted with their byte count and encoding, objects by class
// name and then their properties, arrays by element type and then their
// elements, pictures by size, nil for a null reference; nothing for a method
// without a result.
void PrintResult(const tavhost::Result& result);
// Each byref parameter as "name = value", in the same forms.
void PrintByRef(const std::vector<tavhost::ByRefValue>& byRef);
// A value of a declared type as the lines above show it; with `expand`, an
// object goes on with a line for each property and an array with a line for
// each element, indented by two spaces.
std::string DescribeValue(const tavhost::CallType& type, const tavhost::Slot& slot, bool expand = true);

// "picture 30x20", with " with alpha channel" or " with mask" when it has one.
std::string DescribePicture(TAVIpictureStruct* picture);

}  // namespace tavtool

#endif
