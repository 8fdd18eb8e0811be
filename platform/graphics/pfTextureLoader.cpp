/*
 * Builds device textures from image file data already in memory: each entry point parses the bytes
 * with pfReadImageFile, creates a texture of the file's size, format and level count, then copies
 * every level in with fillLevel. fillLevel takes lock and unlock callables, so 2D and cube levels
 * share one copy routine. On any failure the output pointer stays null and a texture already made
 * is released.
 */
#include "platform/graphics/pfTextureLoader.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfFormatInfo.h"
#include "platform/graphics/pfImageFile.h"

namespace {

// Copies one level of the picture into a locked texture level.
template <typename Lock, typename Unlock>
pfResult fillLevel(const pfImage& image, uint32_t face, uint32_t level, Lock lock, Unlock unlock) {
    // If the lock fails, unlock is never called and the lock's result is returned as it is.
    pfLockedRect locked;
    pfResult result = lock(locked);
    if (pfFailed(result)) return result;
    uint32_t w = pfMipExtent(image.width, level), h = pfMipExtent(image.height, level);
    uint32_t rowBytes = pfRowPitch(image.format, w);
    uint32_t rows = pfRowCount(image.format, h);
    const uint8_t* in = image.level(face, level).data;
    uint8_t* out = static_cast<uint8_t*>(locked.bits);
    // The copy goes row by row because the locked pitch can be wider than the file's packed row;
    // the row count and bytes per row come from the format.
    for (uint32_t r = 0; r < rows; ++r) {
        std::memcpy(out + size_t(r) * uint32_t(locked.pitch), in + size_t(r) * rowBytes, rowBytes);
    }
    return unlock();
}

}  // namespace

pfResult pfCreateTextureFromFileInMemoryEx(pfDevice* device, const void* data, uint32_t size,
                                           uint32_t width, uint32_t height, uint32_t mipLevels,
                                           uint32_t usage, pfFormat format, pfPool pool,
                                           uint32_t filter, uint32_t mipFilter, pfColour colourKey,
                                           pfImageInfo* sourceInfo, pfTexture** texture) {
    (void)filter;
    (void)mipFilter;
    (void)colourKey;
    // The output is cleared first, so every later failure leaves the caller with null.
    if (!texture) return pfResults::invalidCall;
    *texture = nullptr;
    pfImage image;
    if (!device || !pfReadImageFile(data, size, image)) return pfResults::invalidCall;
    // The file is never resized or converted. With width 0 (pfFileSize) any file width passes, but
    // asking for 256 on a 512-wide file is rejected.
    if ((width != pfFileSize && width != image.width) ||
        (height != pfFileSize && height != image.height) ||
        (format != pfFormat::unknown && format != image.format)) {
        return pfResults::invalidCall;
    }
    // This is filled before the texture is created, so it is set even when creation fails.
    if (sourceInfo) {
        *sourceInfo = pfImageInfo{
            image.width, image.height, image.levelCount, image.format,
            image.faceCount == 6 ? pfResourceType::cubeTexture : pfResourceType::texture};
    }
    // 0 (pfAllLevels) takes every level. For a 10-level file, asking for 4 gives 4 and asking for
    // 12 gives 10.
    uint32_t levels =
        mipLevels == pfAllLevels ? image.levelCount : std::min(mipLevels, image.levelCount);
    pfTexture* made = nullptr;
    pfResult result =
        device->createTexture(image.width, image.height, levels, usage, image.format, pool, &made);
    if (pfFailed(result)) return result;
    // Only face 0 is copied, so a cube file yields its first face.
    for (uint32_t level = 0; level < levels; ++level) {
        result = fillLevel(
            image, 0, level,
            [&](pfLockedRect& locked) { return made->lockRect(level, locked, nullptr, 0); },
            [&] { return made->unlockRect(level); });
        if (pfFailed(result)) {
            // Release on a partial fill, so no half-filled texture escapes.
            made->release();
            return result;
        }
    }
    *texture = made;
    return pfResults::ok;
}

pfResult pfCreateCubeTextureFromFileInMemory(pfDevice* device, const void* data, uint32_t size,
                                             pfCubeTexture** texture) {
    if (!texture) return pfResults::invalidCall;
    *texture = nullptr;
    pfImage image;
    if (!device || !pfReadImageFile(data, size, image) || image.faceCount != 6) {
        return pfResults::invalidCall;
    }
    pfCubeTexture* made = nullptr;
    // The width serves as the cube's edge, with every level of the file, usage 0 and the managed
    // pool.
    pfResult result = device->createCubeTexture(image.width, image.levelCount, 0, image.format,
                                                pfPool::managed, &made);
    if (pfFailed(result)) return result;
    for (uint32_t face = 0; face < 6; ++face) {
        for (uint32_t level = 0; level < image.levelCount; ++level) {
            pfCubeFace cubeFace = pfCubeFace(face);
            result = fillLevel(
                image, face, level,
                [&](pfLockedRect& locked) {
                    return made->lockRect(cubeFace, level, locked, nullptr, 0);
                },
                [&] { return made->unlockRect(cubeFace, level); });
            if (pfFailed(result)) {
                made->release();
                return result;
            }
        }
    }
    *texture = made;
    return pfResults::ok;
}
