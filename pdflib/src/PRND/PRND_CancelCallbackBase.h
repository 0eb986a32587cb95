#pragma once
// What the host asks, while it draws, whether the drawing should stop.
#include "HOST/HOST_Types.h"

class PRND_CancelCallbackBase {
public:
    virtual ~PRND_CancelCallbackBase();
    virtual bool IsCancelRequested() = 0;
};

// The cancel procedure placed in draw parameters: client data null answers
// 0 (go on); otherwise the client data's IsCancelRequested, 1 or 0.
ASBool PRND_CancelProc(void* clientData);
