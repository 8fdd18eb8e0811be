#pragma once

#include <memory>

#include "platform/graphics/pfDeviceBackend.h"

class pfDevice;
struct pfAdapterInfo;

// The backend that draws nothing: buffers and textures are CPU memory only, occlusion queries
// report what the graphics control says, timestamps come from the system's clock in
// nanoseconds, and render targets read back as zeros.
std::unique_ptr<pfDeviceBackend> pfCreateNullBackend(pfDevice& device);

// A desktop adapter that offers what the engine asks for: 1024x768 at 60 Hz in x8r8g8b8, a
// handful of fullscreen modes, shader version 3.0 and the formats of the GL backend.
void pfDescribeNullAdapter(pfAdapterInfo& adapter);
