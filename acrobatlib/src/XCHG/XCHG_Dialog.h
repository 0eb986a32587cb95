#pragma once
// A dialog of the plug-in that the host can show modally (the about box).
class XCHG_Dialog {
public:
    virtual ~XCHG_Dialog() = default;
    // Shows the dialog modally and returns its result.
    virtual long Show() = 0;
};
