// The descriptions kept beside the declarations of the plug-ins' tables
// (hostapi/described.h), as describe_tables reads them out of the sources.
#ifndef TAVORA_TOOL_DESCRIPTIONS_H
#define TAVORA_TOOL_DESCRIPTIONS_H

#include <cstddef>

namespace tavtool {

struct Description {
    const char* library;      // "qvrprocess"
    const char* scope;        // the class, extended class or control; "" for global methods
    const char* declaration;  // as in the table; "" for the scope itself
    const char* description;
    const char* raises;       // exception classes, comma-separated; "" for none
};

extern const Description kDescriptions[];
extern const size_t kDescriptionCount;

}  // namespace tavtool

#endif
