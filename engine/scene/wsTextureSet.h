#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/vectorfast.h"
#include "engine/files/elFileImage.h"
#include "engine/files/elResourceFileInstance.h"
#include "engine/files/elResourceHandle.h"
#include "engine/files/wsQueuedFileRead.h"

struct wsTextureRecord;

// A texture set: the textures of one texture pack ("graphics/<dir>/batchtextures.brres") or one
// generated "fractal:" image, under the set's name. A set loads at once or through the file
// manager's load queue, and hands each image to the renderer's texture-creation queue, which
// makes the device textures on the render thread; contexts then fetch records by index or by name
// and test the loaded flag first. The images are used in place from the set's one buffer.
//
// Game thread only, except that the render thread writes each record's texture when it makes it.
class wsTextureSet : public elResourceFileInstance<elTextureResource> {
public:
    // The texture-set cache's factory. A queued set waits for its turn in the load queue (its
    // name is not tested for "fractal:" then); any other loads at once.
    static elSSP<wsTextureSet> create(const elTextureResource& name, bool queued);

    ~wsTextureSet() override;

    // Loads the pack at path at once; false for a pack that is missing, short or malformed.
    bool load(const char* path) override;
    void startLoad() override;
    void updateLoad() override;

    // Makes the set's one texture from a "fractal:" name; false for any other name.
    bool createFractal(const elTextureResource& name);

    // The texture at index, counting one lookup of it; null past the end.
    wsTextureRecord* getTexture(int32_t index);
    // The first texture whose name equals name ignoring case, counting one lookup; null when
    // none has it.
    wsTextureRecord* findTexture(const char* name);
    // The index of that texture, or -1.
    int32_t findTextureIndex(const char* name) const;

    int32_t textureCount() const { return static_cast<int32_t>(textures.size()); }

    // The name up to (not including) its last '/', set when the pack's entries are added.
    std::string directory;
    vectorfast<wsTextureRecord*> textures;
    // Lookups of each texture.
    vectorfast<int32_t> lookupCounts;
    // The whole pack, or the generated image; the images are used in place.
    elFileImage data;
    uint8_t waitingForTurn = 0;
    // A model has taken textures of this set.
    uint8_t usedByModel = 0;
    // Tickets of the set's first and last texture-creation requests; 0 for none.
    uint32_t firstCreation = 0;
    uint32_t lastCreation = 0;

private:
    wsTextureSet() = default;

    // Records and creation requests for every entry of the pack held in data. A queued load
    // spreads the creations over one render frame each.
    bool addPackEntries(bool queued);
    wsTextureRecord* addRecord(const char* name, float width, float height, uint32_t kind);
    void queueCreation(wsTextureRecord* record, const uint8_t* image, uint32_t size,
                       uint32_t delay);

    wsQueuedFileRead read_;
};

// The texture-set cache and its handles (one use of a cached set each).
using wsTextureSetCache = elResourceManager<wsTextureSet, elTextureResource>;
using wsTextureSetHandle = elResourceHandle<wsTextureSet, elTextureResource>;
