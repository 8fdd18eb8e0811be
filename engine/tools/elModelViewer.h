#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elSkeletal.h"
#include "engine/scene/elVisual3d.h"
#include "engine/tools/elFlyCam.h"

// A developer mode that shows one model with one animation under the fly camera, with a text
// overlay of camera, model and animation facts and toggles on player 0's input for bone names,
// bone markers and the renderer's debug displays. The game thread makes it instead of starting
// the game when the command line asks for it ("-modelviewer", or a ".bdae" path), and from then
// on updates it every frame in the game's place. One at most; it lives for the whole run.
class elModelViewer {
public:
    static constexpr const char* kDefaultModel = "sphere/sphere";
    static constexpr const char* kDefaultAnimation = "test/soldier/run";
    static constexpr const char* kSkyModel = "sky/cma/sky";
    static constexpr size_t kVisualSlots = 20;
    static constexpr int32_t kBoneNamesPerColumn = 69;

    // One bone the skeletal evaluation reported.
    struct BoneRecord {
        int32_t index = -1;
        char name[32] = {};
        elMatrix34 transform;
    };

    // Collects the model's bones as the animation blender poses them.
    class SkeletalCallback : public elSkeletalCallback {
    public:
        void onBone(const wsModelMesh& mesh, int32_t index, const elMatrix34& world) override;
        bool wantsBones() override { return true; }
        // The record of index gets the transform; a new index appends a record with the name
        // cut to 31 characters.
        void recordBone(const char* name, size_t nameLength, int32_t index,
                        const elMatrix34& transform);

        std::vector<BoneRecord> bones;
    };

    // The model's node hook: it binds and moves nothing.
    class ncsmall : public elVisual3d::nodeCallback {
    public:
        void updateNodes(int32_t, elMatrix34*, uint8_t*, uint32_t) override {}
        void bindNodes(const char* const*, const int32_t*, const elMatrix34*, int32_t) override {}
    };

    // Makes the viewer unless one exists.
    static elModelViewer* create(const char* commandLine);
    static elModelViewer* get() { return s_viewer; }
    // True when the lower-cased command line asks for the viewer.
    static bool isRequested(const char* commandLine);

    // Reads the model and animation from the command line (null for none) and sets the scene up.
    explicit elModelViewer(const char* commandLine);
    virtual ~elModelViewer();
    elModelViewer(const elModelViewer&) = delete;
    elModelViewer& operator=(const elModelViewer&) = delete;

    // One frame: frames display periods of period seconds each.
    virtual void update(int32_t frames, float period);

    // Every '\' becomes '/'.
    static void convertBackslashes(std::string& text);
    // The model and animation named by "/graphics/" paths in the command line; a name holding
    // ".." is refused, so the viewer reads nothing outside the graphics folder.
    static void parseCommandLine(const std::string& commandLine, std::string& modelName,
                                 std::string& animationName);

    const std::string& getModelName() const { return modelName_; }
    const std::string& getAnimationName() const { return animationName_; }
    elViewport* getView() const { return view_.get(); }
    elVisual3d* getModelVisual() const;
    elFlyCam& getFlyCam() { return flyCam_; }
    SkeletalCallback& getSkeletalCallback() { return skeletalCallback_; }
    bool isShowingBoneNames() const { return showBoneNames_; }
    bool isShowingBones() const { return showBones_; }
    bool isShowingStats() const { return showStats_; }

private:
    static inline elModelViewer* s_viewer = nullptr;

    void init();
    void createScene();
    void updateCamera();
    void updateAnimation();

    elSSP<elViewport> view_;
    elSSP<elVisual> visuals_[kVisualSlots];
    float timeStep_ = 0.0f;
    std::string commandLine_;
    std::string modelName_;
    std::string animationName_;
    elFlyCam flyCam_;
    SkeletalCallback skeletalCallback_;
    std::unique_ptr<ncsmall> nodeHook_;
    bool showBoneNames_ = false;
    bool showBones_ = false;
    bool showStats_ = false;
};
