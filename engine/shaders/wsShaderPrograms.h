#pragma once

#include <cstdint>
#include <string>

// The GLSL of the renderer's program slots. Each filled slot is a vertex and a pixel program in
// the graphics stand-in's program form: the constants and samplers each stage declares carry
// the names its shader class looks up. Slots whose programs compute the same thing share one
// text; the shader manager makes one program per distinct text and lends it to every slot
// that uses it.
namespace wsShaderPrograms {

constexpr uint32_t kSlots = 169;
constexpr uint32_t kMoviePrograms = 2;

// False for the three slots left empty (91 to 93) and for numbers past the table.
bool isFilled(uint32_t slot);
// Empty strings for an empty slot.
const std::string& vertexSource(uint32_t slot);
const std::string& pixelSource(uint32_t slot);
// The pixel program with a fog that changes no colour, for views without fog; empty for a
// program without fog (and an empty slot).
const std::string& fogFreePixelSource(uint32_t slot);
// The movie frame's pixel programs: 0 samples "tex0" to "tex3" (with alpha), 1 "tex0" to
// "tex2"; both pair with slot 0's vertex program.
const std::string& moviePixelSource(uint32_t index);

}  // namespace wsShaderPrograms
