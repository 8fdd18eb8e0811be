/*
 * Checks the text recipes that build models and paint textures. Each test feeds text to
 * elParseModelRecipe or elPaintTextureRecipe, then inspects the model, animation or pictures it
 * fills in, or the error it gives. Model recipes turn shape, material, mesh, parent, position,
 * colour, spin and tangents lines into meshes, materials and an animation, which elWriteModel and
 * elWriteAnimation must then accept. A trimmed plane also needs a lookup that supplies its
 * texture's picture. Texture recipes begin with size and paint their commands in order, and seeded
 * commands give equal bytes for equal text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tools/elModelRecipe.h"
#include "tools/elPicture.h"
#include "tools/elTextureRecipe.h"

TEST(elModelRecipe, MeshesMaterialsColoursAndSpins) {
    elModelRecipe recipe;
    std::string error;
    // The first shape has no mesh line, so its mesh takes the name passed in, "planet", and the
    // text after # is dropped. "mesh moon" starts the second mesh, and the repeated material line
    // still leaves one material.
    ASSERT_TRUE(
        elParseModelRecipe("shape sphere radius 2 segments 8 rings 4  # the planet\n"
                           "material rock texture stone.png\n"
                           "mesh moon\n"
                           "parent planet\n"
                           "position 5 0 0\n"
                           "shape asteroid seed 3\n"
                           "colour 255 0 0 128\n"
                           "material rock texture stone.png\n"
                           "spin y 4\n",
                           "planet", recipe, error))
        << error;
    ASSERT_EQ(recipe.model.meshes.size(), 2u);
    EXPECT_EQ(recipe.model.meshes[0].name, "planet");
    // parent names an earlier mesh and is stored as its index, 0 for the first.
    EXPECT_EQ(recipe.model.meshes[1].parent, 0);
    EXPECT_EQ(recipe.model.meshes[1].transform.translation(), elVec3(5, 0, 0));
    ASSERT_EQ(recipe.model.materials.size(), 1u);
    EXPECT_EQ(recipe.model.materials[0].textures[0], "stone.png");
    EXPECT_EQ(recipe.model.format, 0x83000u) << "normals, texture coordinates and colours";
    // colour 255 0 0 128 puts alpha in the top byte and red below it, 0x80 then 0xFF, giving
    // 0x80FF0000; a mesh with no colour line gets 0xFFFFFFFF.
    EXPECT_EQ(recipe.model.meshes[1].parts[0].vertices[0].colour, 0x80FF0000u);
    EXPECT_EQ(recipe.model.meshes[0].parts[0].vertices[0].colour, 0xFFFFFFFFu);
    // spin adds one channel named after its mesh. Its last key time is the 4 given and one of its
    // values reaches 360, while the node keeps the position 5 0 0.
    ASSERT_EQ(recipe.animation.channels.size(), 1u);
    EXPECT_EQ(recipe.animation.channels[0].name, "moon");
    EXPECT_EQ(recipe.animation.nodes[0].translation[0], 5.0f) << "the spin keeps the place";
    const elAnimationKeys& keys = recipe.animation.channels[0].components[0];
    EXPECT_EQ(keys.component, 11);
    EXPECT_EQ(keys.times.back(), 4.0f);
    EXPECT_EQ(keys.values[3 * 4 + 1], 360.0f);
    EXPECT_FALSE(elWriteModel(recipe.model, error).empty()) << error;
    EXPECT_FALSE(elWriteAnimation(recipe.animation, error).empty()) << error;
}

// The tangents line switches the whole model to half precision, and a material line may list
// several textures and a numeric type.
TEST(elModelRecipe, TangentsGiveTheWholeModelTangentFramesInHalfPrecision) {
    elModelRecipe recipe;
    std::string error;
    ASSERT_TRUE(
        elParseModelRecipe("shape sphere segments 8 rings 4\n"
                           "material rock texture stone texture bumps type 31\n"
                           "tangents\n",
                           "ball", recipe, error))
        << error;
    EXPECT_EQ(recipe.model.format, 0x203000u) << "normals, texture coordinates and tangents";
    EXPECT_TRUE(recipe.model.halfPrecision);
    EXPECT_EQ(recipe.model.materials[0].textures.size(), 2u);
    EXPECT_EQ(recipe.model.materials[0].type, 31u);
    // A tangent frame needs the tangent at right angles to the normal, so at any vertex their dot
    // product is near zero.
    const elModelVertex& v = recipe.model.meshes[0].parts[0].vertices[20];
    EXPECT_NEAR(
        v.tangent[0] * v.normal[0] + v.tangent[1] * v.normal[1] + v.tangent[2] * v.normal[2], 0.0f,
        1e-4f);
    EXPECT_FALSE(elWriteModel(recipe.model, error).empty()) << error;
}

TEST(elModelRecipe, MistakesAreReportedWithTheirLine) {
    const struct {
        const char* text;
        const char* wanted;
    } cases[] = {
        {"shape cube\nmaterial m", "line 1: unknown shape"},
        {"shape sphere radius big\nmaterial m", "line 1: a number is missing after 'radius'"},
        {"shape ring\n", "needs a shape and a material"},
        {"material m\n", "needs a shape and a material"},
        {"shape ship\nmaterial m\nparent nothing", "line 3: no earlier mesh"},
        {"shape plane repeat many\nmaterial m", "line 1: a number is missing after 'repeat'"},
        {"shape plane sides 3\nmaterial m", "line 1: a plane has 1 or 2 sides"},
        {"shape plane repeat 0 trim 1\nmaterial m texture t", "line 1: a trimmed plane repeats"},
        {"shape plane repeat 17 trim 1\nmaterial m texture t", "line 1: a trimmed plane repeats"},
        {"shape plane trim 1\nmaterial m", "a trimmed plane needs a textured material"},
        {"shape plane trim 1\nmaterial m texture t", "no pictures to trim the plane by"},
        {"shape ship\nmaterial m\nspin w 2", "line 3: spin needs"},
        {"shape ship\nmaterial m shiny 1", "line 2: unknown material key"},
        {"shape ship\nmaterial m\ntangents all", "line 3: unknown or incomplete command"},
        {"wobble\n", "line 1: unknown or incomplete command"},
        {"", "no mesh"},
    };
    // Each case gets a fresh recipe and must fail with the fragment in its error. Checks made once
    // the whole text is read carry no line number. A trimmed plane fails at repeat 0 and at 17,
    // while the test below passes with 1.
    for (const auto& c : cases) {
        elModelRecipe recipe;
        std::string error;
        EXPECT_FALSE(elParseModelRecipe(c.text, "m", recipe, error)) << c.text;
        EXPECT_NE(error.find(c.wanted), std::string::npos) << c.text << " gave: " << error;
    }
}

// A trimmed plane takes its material's first texture from the lookup; a texture the lookup
// cannot give, or one that is clear, stops the recipe with the mesh's name.
TEST(elModelRecipe, ATrimmedPlaneIsCutByItsMaterialsPicture) {
    const char* text =
        "mesh sheet\nshape plane x 8 y 8 repeat 1 sides 1 trim 1\n"
        "material add_sheet texture dots texture other\n";
    // A lookup of "other" would fail and stop the parse, so the passing parse shows only the first
    // texture, "dots", is looked up.
    std::string asked;
    // A clear 4 by 4 picture with red given to the one texel at x 1, y 2.
    elPicture dots(4, 4);
    dots.pixel(1, 2)[0] = 200;
    // Captures dots by reference, so reassigning dots below changes what the second parse
    // receives.
    const elRecipePictureLookup pictures = [&](const std::string& texture, elPicture& picture,
                                               std::string& error) {
        asked = texture;
        if (texture != "dots") {
            error = "no texture " + texture;
            return false;
        }
        picture = dots;
        return true;
    };
    elModelRecipe recipe;
    std::string error;
    ASSERT_TRUE(elParseModelRecipe(text, "m", recipe, error, pictures)) << error;
    EXPECT_EQ(asked, "dots");
    const auto& part = recipe.model.meshes[0].parts[0];
    ASSERT_EQ(part.vertices.size(), 4u) << "one rectangle around the one lit texel";
    EXPECT_NEAR(part.vertices[0].uv[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(part.vertices[0].uv[0][1], 0.25f, 1e-6f);
    EXPECT_NEAR(part.vertices[2].position[0], 2.0f, 1e-5f) << "three texels of four from -x";
    EXPECT_FALSE(elWriteModel(recipe.model, error).empty()) << error;

    // A fresh picture has no lit texel, so the trim finds nothing, and the error names both the
    // mesh and the texture.
    dots = elPicture(4, 4);
    EXPECT_FALSE(elParseModelRecipe(text, "m", recipe, error, pictures));
    EXPECT_NE(error.find("mesh 'sheet': texture 'dots' is clear"), std::string::npos) << error;
    // The lookup's own message is passed on after the mesh's name: "no texture gone" becomes "mesh
    // 'sheet': no texture gone".
    EXPECT_FALSE(elParseModelRecipe("mesh sheet\nshape plane trim 1\nmaterial m texture gone\n",
                                    "m", recipe, error, pictures));
    EXPECT_EQ(error, "mesh 'sheet': no texture gone");
}

TEST(elTextureRecipe, CommandsPaintInOrder) {
    elTextureRecipe recipe;
    std::string error;
    ASSERT_TRUE(
        elPaintTextureRecipe("size 4 4\n"
                             "gradient 0 0 0 255 30 60 90 255\n"
                             "checker 2 255 255 255 255\n"
                             "mipmaps no\n",
                             recipe, error))
        << error;
    EXPECT_FALSE(recipe.mipmaps);
    // checker 2 paints 2 by 2 squares over the gradient where square column plus square row is
    // even. (0,0) and (3,3) lie in squares 0+0 and 1+1 and take 255. (2,0) and (0,3) lie in 1+0
    // and 0+1 and keep the gradient, which runs from 0 0 0 on the top row to 30 60 90 on the
    // bottom.
    const elPicture& p = recipe.picture;
    EXPECT_EQ(p.pixel(0, 0)[0], 255) << "checker square";
    EXPECT_EQ(p.pixel(2, 0)[0], 0) << "gradient top row";
    EXPECT_EQ(p.pixel(0, 3)[1], 60) << "gradient bottom row";
    EXPECT_EQ(p.pixel(3, 3)[0], 255);

    // glow fades from a nearly solid middle to clear corners, so the picture is reported as
    // blended (2). A disc at alpha 255 is reported as cut out (1).
    ASSERT_TRUE(elPaintTextureRecipe("size 8 8\nglow 10 20 30\n", recipe, error));
    EXPECT_EQ(recipe.picture.pixel(0, 0)[3], 0) << "clear at the corner";
    EXPECT_GT(recipe.picture.pixel(4, 4)[3], 200) << "nearly opaque in the middle";
    EXPECT_EQ(elPictureKind(recipe.picture), 2u);

    ASSERT_TRUE(elPaintTextureRecipe("size 8 8\ndisc 1 2 3 255\n", recipe, error));
    EXPECT_EQ(elPictureKind(recipe.picture), 1u) << "cut out";

    // A sky cube: zenith blue up, ground black down, the pale horizon across the side faces.
    ASSERT_TRUE(elPaintTextureRecipe("size 8 8\nsky 0 0 255 200 200 200 0 0 0\n", recipe, error));
    // sky fills six faces instead of the single picture. Faces 2 and 3 look up and down, and the
    // other four are the sides, checked at x 4 from their top row to their bottom row.
    ASSERT_TRUE(recipe.cube);
    for (const elPicture& face : recipe.faces) ASSERT_EQ(face.width, 8u);
    EXPECT_GT(recipe.faces[2].pixel(4, 4)[2], 240) << "+y looks at the zenith";
    EXPECT_LT(recipe.faces[2].pixel(4, 4)[0], 30);
    EXPECT_EQ(recipe.faces[3].pixel(4, 4)[2], 0) << "-y at the ground";
    for (int side : {0, 1, 4, 5}) {
        const uint8_t* top = recipe.faces[side].pixel(4, 0);
        const uint8_t* bottom = recipe.faces[side].pixel(4, 7);
        EXPECT_GT(top[2], top[0]) << "bluer above the horizon on face " << side;
        EXPECT_LT(bottom[2], 60) << "dark below it on face " << side;
    }

    // Craters darken their floors and lighten their rims on the grey, leaving the alpha.
    ASSERT_TRUE(
        elPaintTextureRecipe("size 16 8\nfill 100 100 100 200\ncraters 6 4 9\n", recipe, error))
        << error;
    // Counts red values on either side of the fill's 100, since craters must move some down and
    // some up; every alpha must stay at the fill's 200.
    int darker = 0, lighter = 0;
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const uint8_t* p = recipe.picture.pixel(x, y);
            darker += p[0] < 100;
            lighter += p[0] > 100;
            EXPECT_EQ(p[3], 200);
        }
    }
    EXPECT_GT(darker, 0);
    EXPECT_GT(lighter, 0);
    // A second recipe object with the same text and seed 9 must give identical bytes.
    elTextureRecipe again;
    ASSERT_TRUE(
        elPaintTextureRecipe("size 16 8\nfill 100 100 100 200\ncraters 6 4 9\n", again, error));
    EXPECT_EQ(again.picture.rgba, recipe.picture.rgba) << "the same seed paints the same craters";
    // Craters far larger than the picture wrap without leaving it.
    ASSERT_TRUE(elPaintTextureRecipe("size 3 2\ncraters 2 40 1\n", recipe, error)) << error;

    // Each must be refused: paint before size, size 0, too few numbers (fill 1 2, eight sky
    // numbers, missing seeds), blur 3, a fourth clouds number of 0 or 65, negative counts or
    // seeds, 5000 craters, or a second crater number of 0.
    for (const char* bad :
         {"fill 1 2 3 4", "size 0 4", "size 4 4\nfill 1 2", "size 4 4\nblur 3",
          "size 4 4\nsky 1 2 3 4 5 6 7 8", "size 4 4\nclouds 1 2 3 0 1",
          "size 4 4\nclouds 1 2 3 65 1", "size 4 4\nclouds 1 2 3 4", "size 4 4\nstars -1 200 1",
          "size 4 4\nstars 10 200", "size 4 4\ncraters 3 0 1", "size 4 4\ncraters 5000 2 1",
          "size 4 4\ncraters -1 2 1", "size 4 4\ncraters 2 2 -5", "size 4 4\ncraters 2 2"}) {
        EXPECT_FALSE(elPaintTextureRecipe(bad, recipe, error)) << bad;
    }
}

namespace {

// How far apart two neighbouring pixels are, summed over red, green and blue.
int step(const elPicture& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    int sum = 0;
    // Neighbours 10 apart in red and 5 in blue give 15; alpha is not counted.
    for (int c = 0; c < 3; ++c) sum += std::abs(int(p.pixel(x0, y0)[c]) - int(p.pixel(x1, y1)[c]));
    return sum;
}

}  // namespace

// Clouds lie over what was painted before, in their colour, with dark gaps between them; the
// picture tiles: across its edges it changes no more than between neighbours inside it.
// A flat picture makes normals straight out of the surface; one brightening downwards tilts
// them up (towards -y) by its slope times the strength.
TEST(elTextureRecipe, NormalsTiltAgainstTheBrightnessSlope) {
    elTextureRecipe flat, ramp;
    std::string error;
    ASSERT_TRUE(elPaintTextureRecipe("size 4 4\nfill 90 90 90 255\nnormals 3\n", flat, error))
        << error;
    const uint8_t* straight = flat.picture.pixel(2, 2);
    EXPECT_EQ(straight[0], 128);
    EXPECT_EQ(straight[1], 128);
    EXPECT_EQ(straight[2], 255);
    // Rows 4 and 6 of the gradient hold 102 and 153: a slope of 0.1 a row at row 5, so with
    // strength 2 the normal is (0, -0.2, 1) over its length 1.0198.
    ASSERT_TRUE(elPaintTextureRecipe("size 2 11\ngradient 0 0 0 255 255 255 255 255\nnormals 2\n",
                                     ramp, error))
        << error;
    // Over 11 rows the gradient steps 25.5 a row, which is where 102 and 153 come from.
    // Normalising (0, -0.2, 1) gives about (0, -0.196, 0.981): green drops below the flat 128,
    // blue falls just under 255, and red stays 128 because nothing changes along a row.
    const uint8_t* tilted = ramp.picture.pixel(1, 5);
    EXPECT_EQ(tilted[0], 128);
    EXPECT_EQ(tilted[1], 103);
    EXPECT_EQ(tilted[2], 252);
    EXPECT_EQ(tilted[3], 255);
}

TEST(elTextureRecipe, CloudsAddTheirColourAndTileSeamlessly) {
    elTextureRecipe recipe;
    std::string error;
    ASSERT_TRUE(
        elPaintTextureRecipe("size 64 64\nfill 0 0 40 255\nclouds 200 0 0 4 7\n", recipe, error))
        << error;
    const elPicture& p = recipe.picture;
    int brightest = 0, darkest = 255, inside = 0, across = 0;
    // Every pixel must keep the fill's green, blue and alpha, so only red varies; inside collects
    // the largest step between neighbours within the picture.
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const uint8_t* pixel = p.pixel(x, y);
            EXPECT_EQ(pixel[1], 0) << "only the clouds' own colour is added";
            EXPECT_EQ(pixel[2], 40) << "the colour below stays";
            EXPECT_EQ(pixel[3], 255);
            brightest = std::max(brightest, int(pixel[0]));
            darkest = std::min(darkest, int(pixel[0]));
            if (x > 0) inside = std::max(inside, step(p, x - 1, y, x, y));
            if (y > 0) inside = std::max(inside, step(p, x, y - 1, x, y));
        }
        // Steps across the wrap: column 63 against column 0 in row y, then row 63 against row 0 in
        // column y, which works because the picture is square.
        across = std::max(across, step(p, 63, y, 0, y));
        across = std::max(across, step(p, y, 63, y, 0));
    }
    EXPECT_GT(brightest, 60) << "there are clouds";
    EXPECT_EQ(darkest, 0) << "and gaps between them";
    EXPECT_LE(across, inside + 2) << "no seam where the picture repeats";

    // Seed 7 must repeat the same bytes, and seed 8 must change them.
    elTextureRecipe same, other;
    ASSERT_TRUE(
        elPaintTextureRecipe("size 64 64\nfill 0 0 40 255\nclouds 200 0 0 4 7\n", same, error));
    ASSERT_TRUE(
        elPaintTextureRecipe("size 64 64\nfill 0 0 40 255\nclouds 200 0 0 4 8\n", other, error));
    EXPECT_EQ(same.picture.rgba, p.rgba) << "the same seed paints the same clouds";
    EXPECT_NE(other.picture.rgba, p.rgba);
}

// Stars on a clear picture: the asked number of lit points at most as bright as asked, each
// showing through its alpha, the rest left clear; a star on the edge spills over to the far side.
TEST(elTextureRecipe, StarsLightPointsAndShowThroughTheirAlpha) {
    elTextureRecipe recipe;
    std::string error;
    ASSERT_TRUE(elPaintTextureRecipe("size 32 32\nstars 40 200 3\n", recipe, error)) << error;
    const elPicture& p = recipe.picture;
    int lit = 0, brightest = 0;
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            const uint8_t* pixel = p.pixel(x, y);
            // A pixel's light is its brightest of red, green and blue. Dark pixels must be fully
            // clear, and lit ones need alpha of at least 0.6 times their light: light 200 needs
            // 120 or more.
            const int light = std::max({int(pixel[0]), int(pixel[1]), int(pixel[2])});
            if (light == 0) {
                EXPECT_EQ(pixel[3], 0) << "clear where there is no star";
                continue;
            }
            ++lit;
            brightest = std::max(brightest, light);
            EXPECT_GE(pixel[3], light * 0.6f) << "a star shows as strongly as it shines";
        }
    }
    // Forty stars cover 20 to 200 pixels: fewer when stars overlap, and at most five each when a
    // bright one is drawn with a cross.
    EXPECT_GE(lit, 20) << "a few stars may share a pixel";
    EXPECT_LE(lit, 40 * 5) << "the brightest carry a small cross";
    EXPECT_GT(brightest, 30);
    EXPECT_EQ(elPictureKind(p), 2u) << "drawn blended";

    // A lone star is never brighter than asked.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const std::string text = "size 16 16\nstars 1 100 " + std::to_string(seed) + "\n";
        ASSERT_TRUE(elPaintTextureRecipe(text, recipe, error)) << error;
        for (uint8_t byte : recipe.picture.rgba) EXPECT_LE(byte, 100) << "seed " << seed;
    }

    // A 1 by 1 picture wraps every star onto its one pixel, so fifty bright stars push red to 255.
    ASSERT_TRUE(elPaintTextureRecipe("size 1 1\nstars 50 255 9\n", recipe, error))
        << "a picture of one pixel wraps onto itself";
    EXPECT_EQ(recipe.picture.pixel(0, 0)[0], 255) << "fifty stars in one pixel saturate it";
    EXPECT_GT(recipe.picture.pixel(0, 0)[3], 200);
}
