#pragma once
class FILT_Filter;

// A single filter that applies first and then second. Takes ownership of
// both; a null argument yields the other one. A pipe argument is extended
// in place instead of being wrapped.
FILT_Filter* FILT_JoinFilters(FILT_Filter* first, FILT_Filter* second);
