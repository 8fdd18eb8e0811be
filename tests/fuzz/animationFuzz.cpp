// An animation file loaded at once, then every channel sampled as the scene samples it: each
// component's curve, the texture transform and the node pose, at times before, inside, at the end
// of and past the animation, looping and held.
#include "engine/scene/wsAnimationSampling.h"
#include "tests/fuzz/sceneFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFileManager files;
    files.add("graphics/fuzz.anim.bdae", bytesOf(data, size));
    elSSP<wsAnimation> animation = wsAnimation::create(elAnimationResource("fuzz"), false);
    if (!animation || !animation->loaded) return 0;
    const float length = animation->getLength();
    const float times[] = {-1.0f, 0.0f, 0.37f * length, length, 2.5f * length + 0.1f};
    for (int32_t c = 0; c < animation->channelCount(); ++c) {
        animation->findChannel(animation->channelName(c).c_str());
        wsAnimationBinding binding;
        animation->bindChannel(c, binding);
        for (float time : times) {
            for (bool loop : {true, false}) {
                for (int component = 0; component < wsAnimationComponent::count; ++component) {
                    const int stride = componentStride(component);
                    for (int k = 0; k < stride; ++k)
                        sampleAnimationCurve(component, animation->channel(c), *animation, time,
                                             loop, k, stride);
                }
                elMatrix34 pose;
                sampleAnimation(c, *animation, time, loop, &binding, pose);
                sampleAnimation(c, *animation, time, loop, nullptr, pose);
            }
            float matrix[4] = {1, 0, 0, 1}, offset[2];
            sampleAnimationUv(c, *animation, time, matrix, offset);
        }
    }
    return 0;
}
