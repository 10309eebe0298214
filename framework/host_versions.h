// The host versions at which the host interface changes.
//
// A host reports its version as the year plus the release / 100 (2013.04 is
// the fourth release of 2013). Every version-dependent path compares the
// reported version against one of these at run time; each constant is the
// first version that behaves the new way.
#ifndef TAVORA_FRAMEWORK_HOST_VERSIONS_H
#define TAVORA_FRAMEWORK_HOST_VERSIONS_H

// What a host that does not tell its version is taken for: older than all.
constexpr double kHostVersionUntold = 0.0;

// Array objects keep their storage address and upper bound in later words.
constexpr double kFirstHostWithMovedArrayWords = 2008.0;

// Declarations may carry the host's console flags.
constexpr double kFirstHostWithConsoleFlags = 2010.029;

// Declaration records may be newer than version 9: each of these is the first
// host that reads records of that version.
constexpr double kFirstHostReadingRecordVersion10 = 2012.0;
constexpr double kFirstHostReadingRecordVersion11 = 2013.0;
constexpr double kFirstHostReadingRecordVersion12 = 2013.03;
constexpr double kFirstHostReadingRecordVersion13 = 2013.04;

// The host converts strings between encodings itself: it hands out converted
// bytes as string data, and turns a UTF-16 string it built into UTF-8.
constexpr double kFirstHostConvertingStrings = 2012.0;
// The same for UTF-32.
constexpr double kFirstHostConvertingUTF32 = 2013.0;

// Class extensions and global methods are taken only as modules, up to the
// host that takes them directly again.
constexpr double kFirstHostWithModuleForms = 2013.0;
constexpr double kFirstHostWithoutModuleForms = 3000.0;

// Pictures may carry an alpha channel, and colours a fourth byte for it.
constexpr double kFirstHostWithAlphaPictures = 2011.04;

// A picture-description lock that fails holds nothing; before this the host
// expects an unlock even after a failed lock.
constexpr double kFirstHostReleasingFailedPictureLocks = 2012.0;

// The language has Text values and the Auto type.
constexpr double kFirstHostWithTextAndAuto = 2014.03;

// String records, memory blocks and arrays are reached only through the host's
// services; before this, plug-ins may read them directly.
constexpr double kFirstHostWithOpaqueRecords = 2017.0;

#endif
