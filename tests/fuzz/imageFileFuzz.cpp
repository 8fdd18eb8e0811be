// DDS and TGA images made into textures and cube textures from memory, as the engine's texture
// loads make them, on the null device; every level is copied out of the file.
#include "platform/graphics/pfTexture.h"
#include "platform/graphics/pfTextureLoader.h"
#include "tests/fuzz/nullDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pfDevice* device = fuzzNullDevice();
    const auto bytes = static_cast<uint32_t>(size);
    pfImageInfo info;
    pfTexture* texture = nullptr;
    if (!pfFailed(pfCreateTextureFromFileInMemoryEx(device, data, bytes, pfFileSize, pfFileSize,
                                                    pfAllLevels, 0, pfFormat::unknown,
                                                    pfPool::managed, 0, 0, 0, &info, &texture))) {
        texture->release();
    }
    // One level only, as the renderer's blank texture is made.
    if (!pfFailed(pfCreateTextureFromFileInMemoryEx(device, data, bytes, pfFileSize, pfFileSize, 1,
                                                    0, pfFormat::unknown, pfPool::managed, 0, 0, 0,
                                                    nullptr, &texture))) {
        texture->release();
    }
    pfCubeTexture* cube = nullptr;
    if (!pfFailed(pfCreateCubeTextureFromFileInMemory(device, data, bytes, &cube))) cube->release();
    return 0;
}
