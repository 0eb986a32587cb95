#pragma once
// The owned one-tuple store of the tuple readers and writers.

// Replaces the store (from GLIB_NEW unsigned char[]) by one of `size` bytes,
// a size of 0 counting as 1, and records the size.
void iFILT_ResizeTupleStore(unsigned char*& store, unsigned& tupleSize, unsigned size);
