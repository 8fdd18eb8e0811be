/*
 * Maps each result code to a symbolic name for error messages. The switch has one case per
 * constant in pfResults, so a new constant needs its own case here or it reports as Unknown. The
 * names follow the conventional system error names rather than the numeric values this layer uses.
 */
#include "platform/kernel/pfResult.h"

const char* pfResultName(pfResult result) {
    switch (result) {
        case pfResults::ok: return "S_OK";
        case pfResults::notReady: return "S_FALSE";
        case pfResults::fail: return "E_FAIL";
        case pfResults::outOfMemory: return "E_OUTOFMEMORY";
        case pfResults::invalidArgument: return "E_INVALIDARG";
        case pfResults::notImplemented: return "E_NOTIMPL";
        case pfResults::invalidCall: return "D3DERR_INVALIDCALL";
        case pfResults::notAvailable: return "D3DERR_NOTAVAILABLE";
        case pfResults::deviceLost: return "D3DERR_DEVICELOST";
        case pfResults::deviceNotReset: return "D3DERR_DEVICENOTRESET";
        case pfResults::outOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
        case pfResults::driverInternalError: return "D3DERR_DRIVERINTERNALERROR";
        case pfResults::wasStillDrawing: return "D3DERR_WASSTILLDRAWING";
        case pfResults::audioInvalidCall: return "XAUDIO2_E_INVALID_CALL";
        case pfResults::audioDeviceInvalidated: return "XAUDIO2_E_DEVICE_INVALIDATED";
        case pfResults::audioEffectCreationFailed: return "XAUDIO2_E_XAPO_CREATION_FAILED";
    }
    return "Unknown";
}
