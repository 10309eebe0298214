// Results of a call as the tool prints them on standard output.
#ifndef TAVORA_TOOL_RESULTS_H
#define TAVORA_TOOL_RESULTS_H

#include <cstdio>
#include <string>
#include <vector>

#include "invoke/invoke.h"

namespace tavtool {

// Numbers in decimal, colours as &cRRGGBB, reals in their shortest exact
// form, strings quoted with their byte count and encoding, objects by class
// name and then their properties, arrays by element type and then their
// elements, pictures by size, nil for a null reference; nothing for a method
// without a result. Without `bytesShown` (their bytes went to a file), a
// string shows as its size and encoding and a memory block as its size.
//
// A string whose encoding is UTF-8, or one that converts to it, shows as its
// characters, and Text too; one without encoding, or whose bytes are not text
// of its encoding, as ASCII with every other byte as \xNN. Either way a quote
// and a backslash are escaped with a backslash, CR, LF and tab as \r, \n and
// \t, other control bytes and bytes that are no character as \xNN, and the
// controls among the characters that would break the line or turn the
// direction of the text as \uNNNN; so the text is one line, and each escape
// reads back as one byte or character.
void PrintResult(const tavhost::Result& result, std::FILE* to = stdout, bool bytesShown = true);
// Each byref parameter as "name = value", in the same forms.
void PrintByRef(const std::vector<tavhost::ByRefValue>& byRef, std::FILE* to = stdout);
// A value of a declared type as the lines above show it; with `expand`, an
// object goes on with a line for each property and an array with a line for
// each element, indented by two spaces.
std::string DescribeValue(const tavhost::CallType& type, const tavhost::Slot& slot, bool expand = true,
                          bool bytesShown = true);

// "picture 30x20", with " with alpha channel" or " with mask" when it has one.
std::string DescribePicture(TAVIpictureStruct* picture);

}  // namespace tavtool

#endif
