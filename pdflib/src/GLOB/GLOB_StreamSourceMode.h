#pragma once
// What the bytes given to a finished-stream constructor are.
enum GLOB_StreamSourceMode : int {
    // Encoded as the given Filter says (or plain); stored re-encoded with FlateDecode.
    GLOB_StreamSourceMode_Recompress = 0,
    // Copied and stored unchanged with the given Filter and DecodeParms.
    GLOB_StreamSourceMode_Copy = 1,
    // Used where they are, not copied: the caller keeps them alive.
    GLOB_StreamSourceMode_InPlace = 2,
};
