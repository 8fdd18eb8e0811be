#pragma once

#include <cstdint>

#include "platform/kernel/pfResult.h"

// What a source voice tells its owner. Every call comes from the mixing thread, outside the
// voice's lock, so a handler may read the voice's state; it must not create or destroy voices.
class pfVoiceCallback {
public:
    virtual void onVoiceProcessingPassStart(uint32_t bytesRequired) = 0;
    virtual void onVoiceProcessingPassEnd() = 0;
    // The buffer flagged end of stream has finished.
    virtual void onStreamEnd() = 0;
    virtual void onBufferStart(void* context) = 0;
    // A buffer finished playing or was flushed; it is no longer counted as queued.
    virtual void onBufferEnd(void* context) = 0;
    virtual void onLoopEnd(void* context) = 0;
    virtual void onVoiceError(void* context, pfResult error) = 0;
    virtual ~pfVoiceCallback() = default;
};
