#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A frame compared with a small stored reference: the frame is shrunk to the reference's size
// by averaging blocks of pixels, and passes when its colours stay close to the reference's.
// References are plain-text PPM files ("P3") under tests/; setting KESTAVO_UPDATE_REFERENCES=1
// writes the shrunk frame as the new reference instead of comparing:
//
//     KESTAVO_UPDATE_REFERENCES=1 ctest -R <test name>   (in the build folder)
//
// A failing comparison writes <name>-frame.png and <name>-difference.png into the working folder
// (the test's build folder), beside the test log.
struct ScreenshotReference {
    static constexpr uint32_t kWidth = 60;
    static constexpr uint32_t kHeight = 40;
    // A comparison fails when the mean difference of a channel exceeds this, or when more than
    // 2% of the pixels differ by more than kPixelTolerance in a channel.
    static constexpr double kMeanTolerance = 6.0;
    static constexpr int kPixelTolerance = 48;

    // frame: width x height pixels 0xAARRGGBB, the top row first. An empty result is a pass;
    // otherwise it says why the frame failed.
    static std::string compare(const std::vector<uint32_t>& frame, uint32_t width, uint32_t height,
                               const std::string& referencePath, const std::string& name);
};
