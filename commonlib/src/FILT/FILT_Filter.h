#pragma once
// A byte-stream filter: one work operation that reads bytes from an input
// window and writes transformed bytes into an output window.
//
// Contract kept by every filter (drivers and FILT_FilterPipe rely on it):
// - read only between the input's read and write positions, write only
//   between the output's write position and capacity end, moving the
//   positions through Consume/Produce (or the copying operations);
// - while the output has room for the next unit, take every input byte that
//   can be taken; a partial unit goes into the filter's own state;
// - once finished (input at end of data and fully consumed, all pending
//   output written, or an in-band end marker met) set end of data on the
//   output, and again on every later call; bytes after an end marker stay
//   unread;
// - with an exhausted input at end of data and room in the output, each call
//   either writes output or finishes, never returns without progress;
// - errors in the data are thrown as GLIB_Exception with a 1130xxx code.
class FILT_FilterBuffer;

class FILT_Filter {
public:
    FILT_Filter() = default;
    FILT_Filter(const FILT_Filter&) = delete;
    FILT_Filter& operator=(const FILT_Filter&) = delete;
    virtual ~FILT_Filter();

    // The class's own name; serves as a type tag (see FILT_JoinFilters).
    virtual const char* GetName() const = 0;
    virtual void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) = 0;
    // Nothing reads this; kept for filters that want to state a preferred size.
    virtual int GetSizeHint() const { return 0; }
};
