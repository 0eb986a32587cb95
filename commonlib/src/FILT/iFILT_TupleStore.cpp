/*
 * Swaps the store for a new one; the old contents are not carried over.
 */
#include "FILT/iFILT_TupleStore.h"

#include "GLIB/GLIB_Exception.h"

void iFILT_ResizeTupleStore(unsigned char*& store, unsigned& tupleSize, unsigned size) {
    delete[] store;
    store = nullptr;
    if (size == 0) size = 1;
    store = GLIB_NEW unsigned char[size];
    tupleSize = size;
}
