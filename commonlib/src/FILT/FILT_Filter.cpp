/*
 * Gives the abstract filter base its virtual destructor, defined out of line.
 */
#include "FILT/FILT_Filter.h"

FILT_Filter::~FILT_Filter() = default;
