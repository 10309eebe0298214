// The global methods qvrscreenshot registers. Pictures come back with one
// reference for the caller; every failure is nil, and the string methods,
// which have no Linux form, answer an empty string and zero sizes. None of
// them raises.
#ifndef TAVORA_QVRSCREENSHOT_SCREENSHOT_METHODS_H
#define TAVORA_QVRSCREENSHOT_SCREENSHOT_METHODS_H

#include <cstdint>

#include "binding.h"

// Capture of the root window of the host's display.
TAVIpictureStruct* ScreenshotDisplayQVR(int32_t index);
TAVIpictureStruct* ScreenshotQVR();
// A width or height of exactly -1 stands for the root window's.
TAVIpictureStruct* ScreenshotRectQVR(int32_t left, int32_t top, int32_t width, int32_t height);
TAVIpictureStruct* ScreenshotRectScaledQVR(int32_t left, int32_t top, int32_t width, int32_t height,
                                           int32_t destWidth, int32_t destHeight);

// Raw screen strings.
TAVIstringStruct* ScreenshotStringDisplayQVR(int32_t* width, int32_t* height, int32_t* rowBytes, int32_t index);
TAVIstringStruct* ScreenshotStringQVR(int32_t* width, int32_t* height, int32_t* rowBytes);
TAVIpictureStruct* ScreenshotFromStringQVR(int32_t width, int32_t height, int32_t rowBytes, TAVIstringStruct* data);

// The method array, in the order the host lists it.
TAVImethodDefinition* ScreenshotMethods();
uint32_t ScreenshotMethodCount();

#endif
