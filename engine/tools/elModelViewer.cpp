/*
 * Runs a standalone model viewer chosen from the command line. It takes model and animation names
 * from the path below the graphics folder, builds a viewport with a camera and light, a sky and
 * the model, and frames the camera on the model's bounds. Each update moves a fly camera, prints
 * model, camera and animation details, and reads the first input device to toggle playback, step a
 * frame, show bone names or bone spheres, or switch the device's debug displays. The skeleton
 * reports bones through a callback that keeps one record per bone index. s_viewer holds the single
 * viewer.
 */
#include "engine/tools/elModelViewer.h"

#include <cstring>
#include <new>

#include "engine/core/elToken.h"
#include "engine/graphics/elDrawPrim.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/wsModelFormat.h"
#include "engine/script/elScript.h"

namespace {

constexpr const char* kGraphicsFolder = "/graphics/";
// The number of characters in "/graphics/", erased together with the folder.
constexpr size_t kGraphicsFolderLength = 10;
constexpr int32_t kTitleColour = 10;
constexpr int32_t kNoteColour = 12;
constexpr int32_t kInfoColour = 13;
constexpr int32_t kValueColour = 14;
constexpr uint32_t kAllDebugDisplays = 0xFFFF;

}  // namespace

elModelViewer* elModelViewer::create(const char* commandLine) {
    // The constructor stores itself in s_viewer, so a second call returns the first viewer, and a
    // failed allocation returns null.
    if (!s_viewer) new (std::nothrow) elModelViewer(commandLine);
    return s_viewer;
}

bool elModelViewer::isRequested(const char* commandLine) {
    // Either the switch or a model file anywhere in the line starts the viewer; a null line does
    // not.
    return commandLine &&
           (std::strstr(commandLine, "-modelviewer") || std::strstr(commandLine, ".bdae"));
}

elModelViewer::elModelViewer(const char* commandLine) {
    s_viewer = this;
    if (commandLine) {
        commandLine_ = commandLine;
        // Backslashes become slashes first, so paths written either way match "/graphics/".
        convertBackslashes(commandLine_);
        parseCommandLine(commandLine_, modelName_, animationName_);
    }
    init();
}

elModelViewer::~elModelViewer() {
    if (view_) {
        // Visuals leave the viewport before their references go with the array.
        for (elSSP<elVisual>& visual : visuals_) view_->removeVisual(visual.get());
    }
    // Only the registered viewer clears the pointer.
    if (s_viewer == this) s_viewer = nullptr;
}

void elModelViewer::convertBackslashes(std::string& text) {
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
}

void elModelViewer::parseCommandLine(const std::string& commandLine, std::string& modelName,
                                     std::string& animationName) {
    std::string rest = commandLine;
    // Every occurrence of the folder is handled, each search starting after the previous one, so a
    // later path overrides an earlier name of the same kind.
    for (size_t found = rest.find(kGraphicsFolder); found != std::string::npos;
         found = rest.find(kGraphicsFolder)) {
        rest.erase(0, found + kGraphicsFolderLength);
        std::string piece = rest;
        const size_t model = piece.find(".bdae");
        // Text from ".bdae" on is dropped. For "x/graphics/chars/hero.bdae" the piece is
        // "chars/hero"; without ".bdae" the whole remainder of the line is kept.
        if (model != std::string::npos) piece.erase(model);
        // Names stay below the graphics folder.
        if (piece.find("..") != std::string::npos) continue;
        const size_t animation = piece.find(".anim");
        if (animation != std::string::npos)
            animationName = piece.erase(animation);
        else
            modelName = piece;
    }
    // When only one name is given, the other copies it: a lone "hero.bdae" gives model and
    // animation "hero".
    if (!modelName.empty() && animationName.empty()) animationName = modelName;
    if (modelName.empty() && !animationName.empty()) modelName = animationName;
}

void elModelViewer::init() {
    // Table capacities are reserved before the scene creates any resource.
    elTextureResource::getTable().reserve(1024);
    elName::getTable().reserve(512);
    elToken::getTable().reserve(512);
    elResource::getTable().reserve(32);
    elInstance::getTable().reserve(32);
    elXmlName::getTable().reserve(32);
    elAudioName::getTable().reserve(320);
    elModelResource::getTable().reserve(1024);
    elAnimationResource::getTable().reserve(40);
    elLinkName::getTable().reserve(512);
    elScriptManager::instance().reserve(32);

    // Without a device, the clear colour and level rendering are skipped, but the viewport and
    // scene are still built.
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->setClearColour(elVec4(0.1f, 0.2f, 0.3f, 1.0f), 0);
        wsLevelRenderingOptions options;
        options.postProcessingParameter = 1;
        options.shadowMapCount = 4;
        device->setupLevelRendering(options);
    }

    elVec3 light(-0.5f, -0.7f, -0.8f);
    light.normaliseSafe();
    view_ = new elViewport(elInstance("mainview"), 0, 256, 0, 0);
    view_->camera = new elCamera();
    view_->camera->setFov(60.0f);
    view_->setLight(0, light, elVec4(0.3f, 0.3f, 0.3f, 1.0f), elVec4(0.6f, 0.6f, 0.7f, 1.0f),
                    elVec4(1.0f, 1.0f, 1.0f, 1.0f));
    view_->camera->farDistance = 3000.0f;
    createScene();
    // updateCamera copies the fly camera onto the viewport camera every frame, so the fly camera
    // must start from the framed transform or the first update would undo the framing.
    flyCam_.transform = view_->camera->transform;
}

void elModelViewer::createScene() {
    elSSP<elVisual3d> sky(new elVisual3d());
    sky->model = elModelResource(kSkyModel);
    sky->changed = 1;
    visuals_[0] = sky;

    const char* modelName = modelName_.empty() ? kDefaultModel : modelName_.c_str();
    elSSP<elVisual3d> model(new elVisual3d());
    model->model = elModelResource(modelName);
    model->changed = 1;
    // The viewer owns the node hook and the visual only points at it.
    nodeHook_ = std::make_unique<ncsmall>();
    model->nodeHook = nodeHook_.get();
    view_->addVisual(model.get());
    visuals_[1] = model;

    const char* animation = animationName_.empty() ? kDefaultAnimation : animationName_.c_str();
    // parseCommandLine leaves the two names both set or both empty, so a skeleton with one
    // looping, playing layer at full weight is made in either case.
    if ((!modelName_.empty() && !animationName_.empty()) || modelName_.empty()) {
        elSSP<elSkeletal> skeletal(new elSkeletal());
        model->setSkeletal(skeletal.get());
        elSSP<elSkeletalBlendLayer> layer = skeletal->addBlendLayer();
        layer->enabled = 1;
        layer->weight = 1.0f;
        layer->animation = elAnimationResource(animation);
        layer->looping = 1;
        layer->playing = 1;
        // The callback is how bones reach skeletalCallback_.bones, for the name list and the
        // spheres.
        skeletal->callback = &skeletalCallback_;
    }

    elCamera& camera = *view_->camera;
    elVec3 extent, focus;
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device && device->getModelBounds(model->model, extent, focus, 1)) {
        // The eye sits at focus plus (r, r, r) and looks back along -corner. With an extent of
        // length 200, r is 100, both distances are about 173.2, and the far plane of 346.4 is
        // raised to 1000.
        const float r = extent.length() * 0.5f;
        const elVec3 corner(r, r, r);
        const elVec3 eye = focus + corner;
        elMatrix34::setOrientation(-corner, camera.transform, elVec3(0.0f, 1.0f, 0.0f));
        camera.transform.translation() = eye;
        // The sky is centred on the model's focus.
        sky->transform.translation() = focus;
        const float farPlane = (focus - eye).length() + corner.length();
        camera.farDistance = farPlane < 1000.0f ? 1000.0f : farPlane;
    } else {
        // Without bounds the camera sits at the origin with identity orientation, and its far
        // distance stays 3000.
        camera.transform.setIdentity();
    }
}

elVisual3d* elModelViewer::getModelVisual() const {
    return static_cast<elVisual3d*>(visuals_[1].get());
}

void elModelViewer::update(int32_t frames, float period) {
    // Two frames at 1/60 give a step of about 0.0333.
    timeStep_ = float(frames) * period;
    updateCamera();
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    // The overlay is hidden while bone names show, since that list also starts at row 2.
    if (!showBoneNames_ && device) {
        device->printAt(2, 2, kTitleColour, "Model Viewer");
        elVec3 extent, focus;
        elVisual3d* model = getModelVisual();
        if (device->getModelBounds(model->model, extent, focus, 1)) {
            device->printAt(2, 4, kInfoColour, "Model : %s", model->model.getString());
            device->printAt(2, 5, kValueColour, "Bounds: %f %f %f", extent.x, extent.y, extent.z);
            device->printAt(2, 13, kInfoColour, "Press AUX1(X) to show bone names");
            device->printAt(2, 14, kInfoColour, "Press AUX2(Y) to show bones");
            device->printAt(2, 15, kInfoColour, "Press START(Enter) to show render stats");
        } else {
            device->printAt(2, 4, kNoteColour, "Model not loaded");
        }
    }
    updateAnimation();
}

void elModelViewer::updateCamera() {
    flyCam_.update(timeStep_, true, nullptr, false);
    view_->camera->transform = flyCam_.transform;
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (showBoneNames_ || !device) return;
    const elVec3& p = flyCam_.transform.rows[3];
    const elVec3& f = flyCam_.transform.rows[2];
    device->printAt(2, 9, kTitleColour, "Cam Pos: %.2f %.2f %.2f", p.x, p.y, p.z);
    device->printAt(2, 10, kTitleColour, "Cam Dir: %.2f %.2f %.2f", f.x, f.y, f.z);
}

void elModelViewer::updateAnimation() {
    elSSP<elSkeletal> skeletal = getModelVisual()->getSkeletal();
    // Only layer 0 is read, the one createScene adds.
    if (!skeletal || skeletal->layers.empty() || !skeletal->layers[0]) return;
    elSkeletalBlendLayer& layer = *skeletal->layers[0];
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    const std::vector<BoneRecord>& bones = skeletalCallback_.bones;

    const int32_t length = layer.frameCount;
    // The length check keeps modulo off zero; time 130.7 with 60 frames gives frame 10.
    const int32_t frame = length >= 1 ? int32_t(layer.time) % length : 0;
    if (!showBoneNames_ && device) {
        device->printAt(2, 7, kValueColour, "Frames: %04d / %04d", frame, length);
        device->printAt(2, 8, kValueColour, "Bones : %04d", int(bones.size()));
    }

    elInputManager* input = elInputManager::getInstance();
    if (elInputDevice* pad = input ? input->getDevice(0) : nullptr) {
        // At most one button acts per update, in the order A, B, X, Y, Start.
        if (pad->isPressed(elInputButton::a))
            layer.playing = !layer.playing;
        else if (pad->isPressed(elInputButton::b))
            layer.time += 1.0f;
        else if (pad->isPressed(elInputButton::x))
            showBoneNames_ = !showBoneNames_;
        else if (pad->isPressed(elInputButton::y))
            showBones_ = !showBones_;
        else if (pad->isPressed(elInputButton::start))
            showStats_ = !showStats_;
    }

    if (showBoneNames_ && device) {
        for (size_t i = 0; i < bones.size(); ++i) {
            device->printAt(2, 2, kTitleColour, "BONE NAMES");
            // With N names per column, bone N goes to column 32, row 5. The title prints only when
            // at least one bone exists.
            const int32_t column = 2 + 30 * int32_t(i / kBoneNamesPerColumn);
            const int32_t row = 5 + int32_t(i % kBoneNamesPerColumn);
            device->printAt(column, row, kValueColour, "%s", bones[i].name);
        }
    }
    if (showBones_) {
        if (elDrawPrim* draw = elDrawPrim::getInstance()) {
            draw->setColour(elVec4(1.0f, 0.0f, 0.0f, 1.0f));
            // Each sphere sits at a bone's translation row, with radius 0.1.
            for (const BoneRecord& bone : bones) draw->drawSphere(bone.transform.rows[3], 0.1f);
        }
    }
    if (wsGraphicsDevice* graphics = wsGraphicsDevice::get())
        graphics->debugFlags = showStats_ ? kAllDebugDisplays : 0;
}

void elModelViewer::SkeletalCallback::onBone(const wsModelMesh& mesh, int32_t index,
                                             const elMatrix34& world) {
    // strnlen bounds the mesh name by its array, since the name need not end within it.
    recordBone(mesh.name, strnlen(mesh.name, sizeof mesh.name), index, world);
}

void elModelViewer::SkeletalCallback::recordBone(const char* name, size_t nameLength, int32_t index,
                                                 const elMatrix34& transform) {
    // An index already recorded only gets its transform updated, so the list grows with new
    // indices alone and keeps the order they were first seen.
    for (BoneRecord& bone : bones) {
        if (bone.index == index) {
            bone.transform = transform;
            return;
        }
    }
    BoneRecord bone;
    bone.index = index;
    // A name that fills the field or more keeps size minus one characters, leaving room for the
    // terminator.
    const size_t kept = nameLength < sizeof bone.name ? nameLength : sizeof bone.name - 1;
    std::memcpy(bone.name, name, kept);
    bone.name[kept] = '\0';
    bone.transform = transform;
    bones.push_back(bone);
}
