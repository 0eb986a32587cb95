/*
 * Joins two filters in processing order, reusing a pipe that is already there so that repeated
 * joins need not nest.
 */
#include "FILT/FILT_Utils.h"

#include <cstring>

#include "FILT/FILT_FilterPipe.h"
#include "GLIB/GLIB_Exception.h"

FILT_Filter* FILT_JoinFilters(FILT_Filter* first, FILT_Filter* second) {
    if (!first) return second;
    if (!second) return first;
    // The name stands in for a type test before the cast, so only a FILT_FilterPipe may return it.
    // If both are pipes, the second is added to the first.
    if (std::strcmp(first->GetName(), "FILT_FilterPipe") == 0) {
        static_cast<FILT_FilterPipe*>(first)->AddLast(second);
        return first;
    }
    if (std::strcmp(second->GetName(), "FILT_FilterPipe") == 0) {
        static_cast<FILT_FilterPipe*>(second)->AddFirst(first);
        return second;
    }
    FILT_FilterPipe* pipe = GLIB_NEW FILT_FilterPipe(FILT_FilterPipe::DEFAULT_BUFFER_SIZE);
    pipe->AddLast(first);
    pipe->AddLast(second);
    return pipe;
}
