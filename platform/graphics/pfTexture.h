#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/graphics/pfResource.h"

class pfBaseTexture;

// A two-dimensional image: a level (or a cube face's level) of a texture, a render target, a
// depth-stencil surface, the back buffer or a CPU surface for reading render targets back.
// A texture's surfaces share the texture's references: holding one keeps the texture alive.
class pfSurface : public pfResource {
public:
    uint32_t addRef() override;
    uint32_t release() override;
    void holdInternal() override;
    void releaseInternal() override;

    pfResult getDesc(pfSurfaceDesc& desc) const;
    const pfSurfaceDesc& desc() const { return desc_; }
    // Surfaces of a texture and CPU surfaces can be locked; render targets and depth
    // surfaces cannot. rect null locks the whole surface.
    pfResult lockRect(pfLockedRect& locked, const pfRect* rect, uint32_t flags);
    pfResult unlockRect();

    // The texture this surface belongs to (null for a surface of its own), its face and level.
    pfBaseTexture* container() const { return container_; }
    uint32_t face() const { return face_; }
    uint32_t level() const { return level_; }
    bool isBackBuffer() const { return backBuffer_; }

private:
    friend class pfDevice;
    friend class pfBaseTexture;
    // A surface of its own.
    pfSurface(pfDevice& device, const pfSurfaceDesc& desc, bool backBuffer);
    // A level of a texture.
    pfSurface(pfBaseTexture& container, uint32_t face, uint32_t level);
    void releaseNative() override;

    pfSurfaceDesc desc_;
    pfBaseTexture* container_ = nullptr;
    uint32_t face_ = 0;
    uint32_t level_ = 0;
    bool backBuffer_ = false;
    bool locked_ = false;
};

// What textures and cube textures share: levels of one format, with a CPU copy of every level
// unless the texture is a render target, which is only ever drawn into.
class pfBaseTexture : public pfResource {
public:
    pfFormat format() const { return format_; }
    uint32_t usage() const { return usage_; }
    uint32_t levelCount() const { return levels_; }
    uint32_t faceCount() const { return faces_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t levelWidth(uint32_t level) const;
    uint32_t levelHeight(uint32_t level) const;
    pfResult getLevelDesc(uint32_t level, pfSurfaceDesc& desc) const;

    // The CPU copy of one level; null for render targets.
    uint8_t* levelData(uint32_t face, uint32_t level);
    bool hasCpuCopy() const { return !data_.empty(); }
    // A level goes to the driver whole at its first unlock. One never written goes before the
    // texture is first drawn with, as the CPU copy's zeros: what the driver leaves in new
    // storage is never sampled.
    bool allLevelsSent() const { return unsentLevels_ == 0; }
    void sendUnsentLevels();

protected:
    pfBaseTexture(pfDevice& device, pfResourceType type, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t faces, uint32_t usage, pfFormat format, pfPool pool);
    ~pfBaseTexture() override;
    void releaseNative() override;

    pfResult lockLevel(uint32_t face, uint32_t level, pfLockedRect& locked, const pfRect* rect,
                       uint32_t flags);
    pfResult unlockLevel(uint32_t face, uint32_t level);
    pfResult surfaceOf(uint32_t face, uint32_t level, pfSurface** surface);

private:
    friend class pfDevice;
    friend class pfSurface;
    struct LockState {
        bool locked = false;
        bool readOnly = false;
        bool sent = false;
        pfRect rect;
    };
    void sendLevel(uint32_t face, uint32_t level, const pfRect& rect);
    bool validLevel(uint32_t face, uint32_t level) const {
        return face < faces_ && level < levels_;
    }

    uint32_t width_;
    uint32_t height_;
    uint32_t levels_;
    uint32_t faces_;
    uint32_t usage_;
    pfFormat format_;
    // Freed with std::free: the levels come from calloc, which hands large blocks over as
    // untouched zero pages instead of writing zeros the loader overwrites at once.
    struct FreeLevel {
        void operator()(uint8_t* level) const { std::free(level); }
    };
    std::vector<std::unique_ptr<uint8_t[], FreeLevel>> data_;  // face-major
    std::vector<LockState> locks_;
    size_t unsentLevels_ = 0;
    std::vector<std::unique_ptr<pfSurface>> surfaces_;
};

class pfTexture : public pfBaseTexture {
public:
    pfResult lockRect(uint32_t level, pfLockedRect& locked, const pfRect* rect, uint32_t flags) {
        return lockLevel(0, level, locked, rect, flags);
    }
    pfResult unlockRect(uint32_t level) { return unlockLevel(0, level); }
    // The level as a surface, with a reference added.
    pfResult getSurfaceLevel(uint32_t level, pfSurface** surface) {
        return surfaceOf(0, level, surface);
    }

private:
    friend class pfDevice;
    pfTexture(pfDevice& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
              pfFormat format, pfPool pool)
        : pfBaseTexture(device, pfResourceType::texture, width, height, levels, 1, usage, format,
                        pool) {}
};

class pfCubeTexture : public pfBaseTexture {
public:
    pfResult lockRect(pfCubeFace face, uint32_t level, pfLockedRect& locked, const pfRect* rect,
                      uint32_t flags) {
        return lockLevel(uint32_t(face), level, locked, rect, flags);
    }
    pfResult unlockRect(pfCubeFace face, uint32_t level) {
        return unlockLevel(uint32_t(face), level);
    }
    pfResult getCubeMapSurface(pfCubeFace face, uint32_t level, pfSurface** surface) {
        return surfaceOf(uint32_t(face), level, surface);
    }

private:
    friend class pfDevice;
    pfCubeTexture(pfDevice& device, uint32_t edge, uint32_t levels, uint32_t usage, pfFormat format,
                  pfPool pool)
        : pfBaseTexture(device, pfResourceType::cubeTexture, edge, edge, levels, 6, usage, format,
                        pool) {}
};
