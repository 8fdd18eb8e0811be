#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The graphics benchmark's scene drawn with plain OpenGL 3.3, as the yardstick for the
// graphics stand-in. Built only into the benchmark.
struct pfQuadScene {
    uint32_t width = 0;
    uint32_t height = 0;
    // Vertices of 24 bytes: position (three floats), texture coordinate (two floats), colour
    // (0xAARRGGBB); 32-bit indices.
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
    uint32_t textureSize = 0;
    std::vector<std::vector<uint32_t>> textures;  // 0xAARRGGBB texels, rows from the top
    uint32_t draws = 0;                           // per frame
    uint32_t indicesPerDraw = 0;
    // Program texts as written for the stand-in (pfProgramBlob.h); uniforms "screenSize" and
    // "offset" (vertex) and sampler "tex0" (pixel).
    std::string vertexSource;
    std::string pixelSource;
};

// Seconds a frame took: on the clock, and of processor time of the whole process (every
// rasterising thread included), which other work on the machine disturbs far less.
struct pfFrameTimes {
    double wall = 0.0;
    double processor = 0.0;
};

// Frame times over `frames` frames (after a few unmeasured ones) of the scene drawn straight
// into a hidden window's framebuffer; zeros when OpenGL cannot start.
pfFrameTimes pfPlainGlFrameTimes(const pfQuadScene& scene, int frames);
