/*
 * Implements standalone surfaces and the textures whose levels surfaces can stand for. A texture
 * keeps a zeroed CPU copy of each level, stored face-major at face times levels plus level, unless
 * it is a render target or depth-stencil texture. Each level takes one lock at a time, and
 * unlocking a written lock sends the level to the backend: whole the first time, only the locked
 * rect after that. A texture's surfaces are made on demand and cached, and they forward locking
 * and reference counts to the texture; a standalone surface locks only in system memory, where it
 * points into its storage.
 */
#include "platform/graphics/pfTexture.h"

#include <new>

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfFormatInfo.h"
#include "platform/graphics/pfGraphicsControl.h"

// ---------------------------------------------------------------------------------------------
// pfSurface

pfSurface::pfSurface(pfDevice& device, const pfSurfaceDesc& desc, bool backBuffer)
    : pfResource(device, pfResourceType::surface, desc.pool),
      desc_(desc),
      backBuffer_(backBuffer) {}

// A child surface is not registered with the device and takes its description from the level,
// which surfaceOf has already checked.
pfSurface::pfSurface(pfBaseTexture& container, uint32_t face, uint32_t level)
    : pfResource(container.device(), pfResourceType::surface, container.pool(), true),
      container_(&container),
      face_(face),
      level_(level) {
    container.getLevelDesc(level, desc_);
}

// A texture's surface passes its references to the texture, so holding the surface keeps the
// texture alive.
uint32_t pfSurface::addRef() { return container_ ? container_->addRef() : pfResource::addRef(); }

uint32_t pfSurface::release() { return container_ ? container_->release() : pfResource::release(); }

void pfSurface::holdInternal() {
    if (container_) {
        container_->holdInternal();
    } else {
        pfResource::holdInternal();
    }
}

void pfSurface::releaseInternal() {
    if (container_) {
        container_->releaseInternal();
    } else {
        pfResource::releaseInternal();
    }
}

void pfSurface::releaseNative() {
    // Texture surfaces have no backend object of their own, and system-memory surfaces live only
    // in storage, so only the other surfaces go to the backend.
    if (!container_ && desc_.pool != pfPool::systemMem) device().backend().releaseSurface(*this);
}

pfResult pfSurface::getDesc(pfSurfaceDesc& desc) const {
    desc = desc_;
    return pfResults::ok;
}

pfResult pfSurface::lockRect(pfLockedRect& locked, const pfRect* rect, uint32_t flags) {
    if (container_) {
        return container_->lockLevel(face_, level_, locked, rect, flags);
    }
    // Standalone surfaces lock only in system memory, and only once until unlockRect.
    if (desc_.pool != pfPool::systemMem || locked_) return pfResults::invalidCall;
    pfResult injected;
    // A failure pending in the device's control for locks is returned here, and nothing is locked.
    if (device().control().consumeFailure(pfFailPoint::lock, injected)) return injected;
    pfRect r = rect ? *rect : pfRect{0, 0, int32_t(desc_.width), int32_t(desc_.height)};
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        uint32_t(r.right) > desc_.width || uint32_t(r.bottom) > desc_.height) {
        return pfResults::invalidCall;
    }
    const pfFormatInfo& info = pfGetFormatInfo(desc_.format);
    uint32_t pitch = pfRowPitch(desc_.format, desc_.width);
    locked.pitch = int32_t(pitch);
    // Offsets count in blocks: with 4-pixel blocks of 8 bytes, left 8 and top 4 start one pitch
    // plus 16 bytes in.
    locked.bits = storage.data() + size_t(r.top / info.blockSize) * pitch +
                  size_t(r.left / info.blockSize) * info.bytesPerBlock;
    locked_ = true;
    return pfResults::ok;
}

pfResult pfSurface::unlockRect() {
    if (container_) {
        return container_->unlockLevel(face_, level_);
    }
    if (!locked_) return pfResults::invalidCall;
    locked_ = false;
    return pfResults::ok;
}

// ---------------------------------------------------------------------------------------------
// pfBaseTexture

pfBaseTexture::pfBaseTexture(pfDevice& device, pfResourceType type, uint32_t width, uint32_t height,
                             uint32_t levels, uint32_t faces, uint32_t usage, pfFormat format,
                             pfPool pool)
    : pfResource(device, type, pool),
      width_(width),
      height_(height),
      levels_(levels),
      faces_(faces),
      usage_(usage),
      format_(format),
      locks_(size_t(levels) * faces) {
    surfaces_.resize(size_t(levels) * faces);
    // Render-target and depth-stencil textures get no CPU copy, so data_ stays empty, lockLevel
    // refuses them and unsentLevels_ stays 0.
    if (!(usage & (pfUsage::renderTarget | pfUsage::depthStencil))) {
        data_.resize(size_t(levels) * faces);
        for (uint32_t f = 0; f < faces; ++f) {
            for (uint32_t l = 0; l < levels; ++l) {
                data_[size_t(f) * levels + l].reset(static_cast<uint8_t*>(
                    std::calloc(pfLevelSize(format, levelWidth(l), levelHeight(l)), 1)));
                if (!data_[size_t(f) * levels + l]) throw std::bad_alloc();
            }
        }
        unsentLevels_ = data_.size();
    }
}

pfBaseTexture::~pfBaseTexture() = default;

void pfBaseTexture::releaseNative() { device().backend().releaseTexture(*this); }

uint32_t pfBaseTexture::levelWidth(uint32_t level) const { return pfMipExtent(width_, level); }

uint32_t pfBaseTexture::levelHeight(uint32_t level) const { return pfMipExtent(height_, level); }

pfResult pfBaseTexture::getLevelDesc(uint32_t level, pfSurfaceDesc& desc) const {
    if (level >= levels_) return pfResults::invalidCall;
    desc.format = format_;
    desc.type = pfResourceType::surface;
    desc.usage = usage_;
    desc.pool = pool();
    desc.multiSampleType = 0;
    desc.multiSampleQuality = 0;
    desc.width = levelWidth(level);
    desc.height = levelHeight(level);
    return pfResults::ok;
}

uint8_t* pfBaseTexture::levelData(uint32_t face, uint32_t level) {
    if (data_.empty() || !validLevel(face, level)) return nullptr;
    return data_[size_t(face) * levels_ + level].get();
}

pfResult pfBaseTexture::lockLevel(uint32_t face, uint32_t level, pfLockedRect& locked,
                                  const pfRect* rect, uint32_t flags) {
    if (!validLevel(face, level) || data_.empty()) return pfResults::invalidCall;
    LockState& lock = locks_[size_t(face) * levels_ + level];
    if (lock.locked) return pfResults::invalidCall;
    pfResult injected;
    if (device().control().consumeFailure(pfFailPoint::lock, injected)) return injected;
    uint32_t w = levelWidth(level), h = levelHeight(level);
    pfRect r = rect ? *rect : pfRect{0, 0, int32_t(w), int32_t(h)};
    const pfFormatInfo& info = pfGetFormatInfo(format_);
    int32_t block = int32_t(info.blockSize);
    // Edges must fall on block boundaries, except that right and bottom may stop at the level's
    // edge: with 4-pixel blocks on a 6-pixel-wide level, right 6 passes.
    bool aligned = r.left % block == 0 && r.top % block == 0 &&
                   (r.right % block == 0 || uint32_t(r.right) == w) &&
                   (r.bottom % block == 0 || uint32_t(r.bottom) == h);
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        uint32_t(r.right) > w || uint32_t(r.bottom) > h || !aligned) {
        return pfResults::invalidCall;
    }
    uint32_t pitch = pfRowPitch(format_, w);
    locked.pitch = int32_t(pitch);
    locked.bits = levelData(face, level) + size_t(r.top / block) * pitch +
                  size_t(r.left / block) * info.bytesPerBlock;
    lock.locked = true;
    lock.readOnly = flags & pfLock::readOnly;
    lock.rect = r;
    return pfResults::ok;
}

pfResult pfBaseTexture::unlockLevel(uint32_t face, uint32_t level) {
    if (!validLevel(face, level) || data_.empty()) return pfResults::invalidCall;
    LockState& lock = locks_[size_t(face) * levels_ + level];
    if (!lock.locked) return pfResults::invalidCall;
    lock.locked = false;
    // Only a written lock sends, so a level only ever locked read-only stays unsent until
    // sendUnsentLevels.
    if (!lock.readOnly) sendLevel(face, level, lock.rect);
    return pfResults::ok;
}

void pfBaseTexture::sendLevel(uint32_t face, uint32_t level, const pfRect& rect) {
    LockState& state = locks_[size_t(face) * levels_ + level];
    const pfRect whole{0, 0, int32_t(levelWidth(level)), int32_t(levelHeight(level))};
    // The first send is the whole level whatever rect was locked, so none of the driver's storage
    // is left as it came; later sends carry only the locked rect.
    device().backend().updateTexture(*this, face, level, state.sent ? rect : whole);
    if (!state.sent) --unsentLevels_;
    state.sent = true;
}

void pfBaseTexture::sendUnsentLevels() {
    // The loop stops at the next face once every level is sent. The empty rect is unused, because
    // an unsent level always goes whole.
    for (uint32_t face = 0; face < faces_ && unsentLevels_; ++face) {
        for (uint32_t level = 0; level < levels_; ++level) {
            if (!locks_[size_t(face) * levels_ + level].sent) sendLevel(face, level, pfRect{});
        }
    }
}

pfResult pfBaseTexture::surfaceOf(uint32_t face, uint32_t level, pfSurface** surface) {
    // Cleared first, so every later failure leaves the caller with null.
    if (!surface) return pfResults::invalidCall;
    *surface = nullptr;
    if (!validLevel(face, level)) return pfResults::invalidCall;
    pfResult injected;
    if (device().control().consumeFailure(pfFailPoint::getSurfaceLevel, injected)) {
        return injected;
    }
    // Each level's surface is made once and kept until the texture goes; every call adds a
    // reference, which lands on the texture.
    std::unique_ptr<pfSurface>& slot = surfaces_[size_t(face) * levels_ + level];
    if (!slot) slot.reset(new pfSurface(*this, face, level));
    slot->addRef();
    *surface = slot.get();
    return pfResults::ok;
}
