#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/scene/wsTexturePack.h"
#include "tools/elDdsWriter.h"
#include "tools/elMenuArt.h"

namespace {

struct Drawn {
    uint32_t width, height, kind;
    uint32_t ddsWidth, ddsHeight;
    std::string dds;
    // A texel of the uncompressed picture after the 128-byte header: blue, green, red, alpha.
    const uint8_t* texel(uint32_t x, uint32_t y) const {
        return reinterpret_cast<const uint8_t*>(dds.data()) + 128 + (y * ddsWidth + x) * 4;
    }
};

std::map<std::string, Drawn> readPack(const std::string& bytes) {
    wsTexturePack pack;
    std::map<std::string, Drawn> out;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!pack.parse(data, bytes.size())) return out;
    for (uint32_t i = 0; i < pack.entryCount(); ++i) {
        const wsTexturePackEntry entry = pack.entry(i);
        const std::string dds(bytes, pack.dataOffset() + entry.dataOffset, entry.dataLength);
        Drawn drawn{entry.width, entry.height, entry.kind, 0, 0, dds};
        elReadDdsSize(dds, drawn.ddsWidth, drawn.ddsHeight);
        out[pack.name(entry)] = drawn;
    }
    return out;
}

TEST(elMenuArt, TexturesAreDrawnAtTheirReferenceSizeInOnePackPerSet) {
    std::map<std::string, std::string> packs;
    std::string error;
    ASSERT_TRUE(
        elBuildMenuArt("# the title scene\n"
                       "FE/MainMenu/MainMenuBG MainMenuBG 2048 1536 nebula 30 40 110 3\n"
                       "FE/MainMenu/MainMenuBG StarFieldB 2048 1536 stars 11 50\n"
                       "Common/YesIcon YesIcon 200 200 strip icon check 120 240 140\n"
                       "BE/HUD/TargetStars TargetStars 96 96 targetstars 255 215 80\n"
                       "FE/Logos LogoText 1024 256 title 230 235 255 VARNEL 2\n",
                       packs, error))
        << error;
    ASSERT_EQ(packs.size(), 4u);
    const auto background =
        readPack(packs.at("graphics/fe/mainmenu/mainmenubg/batchtextures.brres"));
    ASSERT_EQ(background.size(), 2u);
    // Painted at most 512 texels across, drawn at the reference size.
    const Drawn& sky = background.at("MainMenuBG");
    EXPECT_EQ(sky.width, 2048u);
    EXPECT_EQ(sky.height, 1536u);
    EXPECT_EQ(sky.ddsWidth, 512u);
    EXPECT_EQ(sky.ddsHeight, 384u);
    EXPECT_EQ(sky.kind, 0u) << "the sky is opaque";
    EXPECT_EQ(background.at("StarFieldB").kind, 2u) << "stars on clear are blended";
    // Strips hold four frames of the given size side by side.
    const Drawn yes =
        readPack(packs.at("graphics/common/yesicon/batchtextures.brres")).at("YesIcon");
    EXPECT_EQ(yes.width, 800u);
    EXPECT_EQ(yes.height, 200u);
    const Drawn stars =
        readPack(packs.at("graphics/be/hud/targetstars/batchtextures.brres")).at("TargetStars");
    EXPECT_EQ(stars.width, 384u);
    EXPECT_TRUE(packs.count("graphics/fe/logos/batchtextures.brres"));
}

// The texels of one texture of a pack: its DDS image's pixels after the 128-byte header, blue,
// green, red and alpha.
struct Texels {
    uint32_t width = 0, height = 0;
    std::string bgra;
    // Channel 0 to 3 (blue to alpha) of the texel at x, y as fractions of the size.
    uint8_t at(float x, float y, int channel) const {
        const size_t texel = size_t(y * float(height)) * width + size_t(x * float(width));
        return static_cast<uint8_t>(bgra[texel * 4 + size_t(channel)]);
    }
    uint8_t alpha(float x, float y) const { return at(x, y, 3); }
};

Texels texelsOf(const std::string& bytes, const std::string& name) {
    wsTexturePack pack;
    Texels texels;
    if (!pack.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return texels;
    for (uint32_t i = 0; i < pack.entryCount(); ++i) {
        const wsTexturePackEntry entry = pack.entry(i);
        if (pack.name(entry) != name) continue;
        const std::string dds(bytes, pack.dataOffset() + entry.dataOffset, entry.dataLength);
        if (elReadDdsSize(dds, texels.width, texels.height))
            texels.bgra = dds.substr(128, size_t(texels.width) * texels.height * 4);
    }
    return texels;
}

// The loading screen's art: a backdrop the game stretches over the screen from its 32 units,
// painted finer than that, and the busy sign that turns clockwise, so its head is at the top with
// its tail behind it to the left.
TEST(elMenuArt, TexelsPaintFinerThanTheSizeAndTheSpinnerLeadsWithItsHead) {
    std::map<std::string, std::string> packs;
    std::string error;
    ASSERT_TRUE(
        elBuildMenuArt("Misc/LoadingIcon LoadingBG 32 32 texels 256 nebula 20 30 80 41\n"
                       "Misc/LoadingIcon LoadingIcon 160 160 spinner 140 200 255\n",
                       packs, error))
        << error;
    const std::string& pack = packs.at("graphics/misc/loadingicon/batchtextures.brres");
    const Drawn backdrop = readPack(pack).at("LoadingBG");
    EXPECT_EQ(backdrop.width, 32u);
    EXPECT_EQ(backdrop.ddsWidth, 256u);
    EXPECT_EQ(backdrop.ddsHeight, 256u);
    EXPECT_EQ(backdrop.kind, 0u) << "an opaque backdrop";

    const Texels sign = texelsOf(pack, "LoadingIcon");
    ASSERT_EQ(sign.width, 160u);
    ASSERT_EQ(sign.bgra.size(), 160u * 160u * 4u);
    // The ring runs at 0.36 of the size from the middle.
    EXPECT_EQ(sign.alpha(0.5f, 0.5f - 0.36f), 255) << "the head";
    EXPECT_EQ(sign.at(0.5f, 0.5f - 0.36f, 2), 255) << "a white-hot head";
    const float step = 0.36f * std::sqrt(0.5f);
    const int behind = sign.alpha(0.5f - step, 0.5f - step);
    const int across = sign.alpha(0.5f + step, 0.5f + step);
    const int ahead = sign.alpha(0.5f + step, 0.5f - step);
    EXPECT_GT(behind, 128) << "the tail an eighth of a turn back";
    EXPECT_GT(behind, across) << "fading along the tail";
    EXPECT_GT(across, ahead) << "nothing but the faint ring ahead of the head";
    EXPECT_GT(ahead, 0) << "the faint ring";
    EXPECT_EQ(sign.alpha(0.5f, 0.5f), 0) << "clear in the middle";
    EXPECT_EQ(sign.alpha(0.02f, 0.02f), 0) << "clear corners";
}

// The pad's shoulder buttons as two labelled keys, and a star that leaves a margin in its frame:
// rows of stars stand one frame apart, and a count beside a star begins 30 units from its
// middle.
TEST(elMenuArt, KeysAreLabelledAndStarsLeaveRoomAroundThem) {
    std::map<std::string, std::string> packs;
    std::string error;
    ASSERT_TRUE(
        elBuildMenuArt("Keys Keys 128 64 keys 60 60 80 LB RB\n"
                       "Stars Stars 64 64 targetstars 255 215 80\n",
                       packs, error))
        << error;
    const Drawn keys = readPack(packs.at("graphics/keys/batchtextures.brres")).at("Keys");
    ASSERT_EQ(keys.ddsWidth, 128u);
    const auto isLetter = [&](uint32_t x, uint32_t y) {
        const uint8_t* t = keys.texel(x, y);
        return t[0] > 200 && t[1] > 200 && t[2] > 200 && t[3] > 200;
    };
    std::string rows[2];
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            for (int half = 0; half < 2; ++half)
                rows[half] += isLetter(x + 64u * half, y) ? '#' : '.';
        }
        EXPECT_FALSE(isLetter(63, y) || isLetter(64, y)) << "the words stay in their keys";
    }
    EXPECT_NE(rows[0].find('#'), std::string::npos) << "the left key has its word";
    EXPECT_NE(rows[1].find('#'), std::string::npos) << "the right key has its word";
    EXPECT_NE(rows[0], rows[1]);

    const Drawn stars = readPack(packs.at("graphics/stars/batchtextures.brres")).at("Stars");
    ASSERT_EQ(stars.ddsWidth, 256u);
    float reach = 0.0f;  // the filled star's farthest texel from the middle of its frame
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            if (stars.texel(x, y)[3] > 64) reach = std::max(reach, std::fabs(x + 0.5f - 32.0f));
        }
    }
    EXPECT_GT(reach, 16.0f);
    EXPECT_LT(reach, 26.0f);
}

// A star item shows its filled frame over the empty one, with the glow on top; an unearned star
// hides the filled frame only, so the empty frame and the glow together must read as empty:
// clear across the middle, drawn along the outline.
TEST(elMenuArt, AStarWithoutItsFilledFrameIsEmpty) {
    std::map<std::string, std::string> packs;
    std::string error;
    ASSERT_TRUE(elBuildMenuArt("Stars Stars 64 64 targetstars 255 215 80\n", packs, error))
        << error;
    const Drawn stars = readPack(packs.at("graphics/stars/batchtextures.brres")).at("Stars");
    ASSERT_EQ(stars.ddsWidth, 256u);
    // The star's points reach 0.7 of half a frame from the middle, its inner corners 0.42 of
    // that.
    const float outer = 32.0f * 0.7f, inner = outer * 0.42f;
    const auto alphaAt = [&](uint32_t frame, float x, float y) {
        return int(stars.texel(frame * 64 + uint32_t(x), uint32_t(y))[3]);
    };
    for (uint32_t frame : {0u, 1u, 2u}) {
        int middle = 0;  // the most opaque texel within half the inner corners' reach
        for (int a = 0; a < 10; ++a) {
            const float angle = float(a) * 0.6283f;
            middle = std::max(middle, alphaAt(frame, 32.0f + 0.5f * inner * std::cos(angle),
                                              32.0f + 0.5f * inner * std::sin(angle)));
        }
        middle = std::max(middle, alphaAt(frame, 32, 32));
        if (frame == 0) {
            EXPECT_EQ(middle, 255) << "the filled star";
        } else {
            EXPECT_EQ(middle, 0) << "frame " << frame << ": clear in the middle";
        }
        EXPECT_GT(alphaAt(frame, 32, 32.0f - outer + 1.0f), 64)
            << "frame " << frame << ": drawn at the top point";
    }
}

TEST(elMenuArt, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* recipe;
        const char* mentions;
    };
    const Case cases[] = {
        {"Set Texture 64 64 sparkle 1 2 3\n", "line 1: unknown painter sparkle"},
        {"\nSet Texture 64\n", "line 2"},
        {"Set Texture 0 64 disc 1 2 3 4\n", "line 1"},
        {"Set Texture 99999 64 disc 1 2 3 4\n", "line 1"},
        {"Set Texture 64 64 strip\n", "strip without a painter"},
        {"Set Texture 64 64 sheet 0 4\n", "line 1: a sheet needs"},
        {"Set Texture 64 64 sheet 8 100\n", "line 1: a sheet needs"},
        {"Set Texture 32 32 texels 0 disc 1 2 3 4\n", "line 1: texels needs"},
        {"Set Texture 32 32 texels 4096 disc 1 2 3 4\n", "line 1: texels needs"},
        {"Set Texture 32 32 texels 64\n", "line 1: texels needs"},
        {"Set Texture 32 32 texels many disc 1 2 3 4\n", "line 1: texels needs"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> packs;
        std::string error;
        EXPECT_FALSE(elBuildMenuArt(c.recipe, packs, error)) << c.recipe;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
