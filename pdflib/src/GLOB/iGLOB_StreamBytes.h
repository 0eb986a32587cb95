#pragma once
// Byte-wise comparison of two stream bodies, shared by the stream data and
// the deep comparison of stream objects.
class GLOB_StreamData;

// Compares two bodies block by block as each reader delivers them (mode 1
// raw, 0 decoded); equal when no byte differs and both end together. Both
// reads are closed again, also when a read fails.
bool iGLOB_SameBytes(const GLOB_StreamData& a, const GLOB_StreamData& b, int mode);
