#pragma once

#include <memory>

#include "platform/graphics/pfDeviceBackend.h"
#include "platform/kernel/pfResult.h"

class pfDevice;
struct pfAdapterInfo;

// The OpenGL 3.3 core backend over SDL2. It owns the conventions the engine's renderer was
// written for, so that renderer code needs no changes for OpenGL:
// - pixel centres at whole coordinates (a half-pixel shift of every vertex), clip-space depth
//   0 to 1, viewports and rectangles measured from the top-left corner;
// - render targets, textures and the back buffer store their top row first, so that a target
//   drawn into and then sampled comes out the right way up; the cull modes follow the
//   triangles' winding as seen on the screen;
// - row-vector matrices through the constant registers (pfConstantTable), the alpha test in
//   every pixel program, colours in vertices as blue, green, red, alpha bytes, half floats
//   and unsigned bytes as attributes;
// - clears limited to the viewport, render target 0 setting the viewport to the whole target,
//   bound objects kept alive while bound (both by pfDevice).
// The back buffer is an offscreen target; Present copies it to the window.
std::unique_ptr<pfDeviceBackend> pfCreateGlBackend(pfDevice& device, pfResult& result);

// Fills the adapter from the video system: the desktop (a refresh rate of 0 reads as 60), the
// display modes, and what OpenGL 3.3 offers. False when the system has no display.
bool pfDescribeGlAdapter(pfAdapterInfo& adapter);
