/*
 * Fuzz targets that need a device but draw nothing share the one this helper keeps in a
 * function-local static.
 */
#pragma once

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphics.h"

// A device of the recording null backend, made once for the whole fuzzing run.
inline pfDevice* fuzzNullDevice() {
    // The lambda runs only on the first call; C++ initialises a function-local static once, even
    // under concurrent calls.
    static pfDevice* device = [] {
        pfGraphics* graphics = pfCreateGraphics(pfGraphicsBackend::null);
        pfPresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        parameters.backBufferFormat = pfFormat::x8r8g8b8;
        pfDevice* made = nullptr;
        if (!graphics || pfFailed(graphics->createDevice(0, pfDeviceType::hal, nullptr,
                                                         pfCreate::hardwareVertexProcessing,
                                                         parameters, &made))) {
            // A failed backend or device stops the run here, on its first input.
            __builtin_trap();
        }
        return made;
    }();
    return device;
}
