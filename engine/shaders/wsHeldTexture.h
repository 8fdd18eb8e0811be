#pragma once

#include "engine/scene/wsTextureSet.h"

class pfBaseTexture;
class pfTexture;
struct wsTextureRecord;

// One texture of a texture set, held together with its set (the set owns the record). The
// device texture is read from the record at each use: the render thread makes it from the
// creation queue some time after the set loads, so it may still be null then.
class wsHeldTexture {
public:
    // Holds the set and its texture, or nothing when either is missing.
    void take(wsTextureSetHandle set, wsTextureRecord* record);
    // The set at path (loaded at once) and its first texture, or the one named name ignoring
    // case; false, holding nothing, when the set or the texture is missing.
    bool load(const char* path, const char* name = nullptr);
    void release();

    bool held() const { return record_ != nullptr; }
    wsTextureRecord* record() const { return record_; }
    // The device texture; null until it is made, and when nothing is held.
    pfBaseTexture* texture() const;

private:
    wsTextureSetHandle set_;
    wsTextureRecord* record_ = nullptr;
};

// The post-processing effect texture 0, referenced while a level runs and across device loss;
// the glass, vehicle body, paint and vehicle glass shaders show it.
class wsEffectTextureReference {
public:
    ~wsEffectTextureReference() { drop(); }
    void take();
    void drop();
    pfTexture* get() const { return texture_; }

private:
    pfTexture* texture_ = nullptr;
};
