#pragma once
// Short fixed texts (line terminators, end markers) of the ASCII encoders.

class FILT_FilterBuffer;

// Holds up to ten characters; a null text leaves it empty.
void iFILT_CopyText(char (&dst)[11], const char* src);

// Writes text when it fits; false when the output lacks room, and then
// nothing is written.
bool iFILT_WriteText(FILT_FilterBuffer& out, const char* text);
