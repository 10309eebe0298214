// What each declaration of a plug-in's table does, kept beside it in the
// table's source. The plug-in's build sees the declaration alone, so the
// shipped libraries carry no word of the descriptions; tavtool's build reads
// them back out of the source (tool/describe_tables.cpp) for its reference.
//
//   TAV_DESCRIBING("ProcessQVR", "What the class is for.")
//   ... Method(..., TAV_DESCRIBED("Update", "What it does.", "NilObjectException")) ...
//
// TAV_DESCRIBING names the class, extended class or control whose members
// follow (with its own description the first time it is named), or with ""
// the library's global methods (the description then is the library's own).
// TAV_DESCRIBED takes a declaration as registered (a property's or control
// property's name, an event's or constant's whole declaration), one sentence
// on what it does, and the exception classes it can raise, comma-separated
// ("" for none). Each argument is string literals only.
#ifndef TAVORA_HOSTAPI_DESCRIBED_H
#define TAVORA_HOSTAPI_DESCRIBED_H

#define TAV_DESCRIBED(declaration, description, raises) declaration
#define TAV_DESCRIBING(...)

#endif
