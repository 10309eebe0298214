// The two methods qvrtext adds to "Graphics". Both take the graphics object
// first, as class extensions do; on this system both refuse once their
// arguments are checked and the graphics object's text settings are read.
#ifndef TAVORA_QVRTEXT_ROTATED_TEXT_H
#define TAVORA_QVRTEXT_ROTATED_TEXT_H

#include <cstdint>

#include "binding.h"

void DrawRotatedText(TAVIgraphicsStruct* graphics, double rotation, TAVIstringStruct* text, int32_t x, int32_t y,
                     bool center, double alpha, bool noSwapY, int32_t fontWidth);
bool MeasureRotatedText(TAVIgraphicsStruct* graphics, TAVIstringStruct* text, double* width, double* height,
                        int32_t fontWidth);

// text_declarations.cpp: the extension of "Graphics", registered.
int32_t RegisterTextDeclarations();

#endif
