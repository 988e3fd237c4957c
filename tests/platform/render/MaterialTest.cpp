/*
 * Checks how a material combines its shader's defaults with values of its own. A read gives the
 * value set on the material, else the shader's default, and zero for a name the shader does not
 * know. A clone shares shader and texture with its source, but later changes to it stay its own.
 * Version numbers rise with changes, so comparing two of them reveals that a material was
 * modified.
 */
#include <gtest/gtest.h>

#include "platform/render/Material.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

TEST(MaterialTest, CopiesAreIndependent) {
    auto base = Material::create("Velomir/Note");
    auto texture = Texture::solid({1, 0, 0, 1});
    base->setTexture("_MainTex", texture);
    base->setFloat("_Brightness", 0.8f);
    auto copy = base->clone();
    copy->setFloat("_Brightness", 0.3f);
    // Set on the copy alone, so the base must still read the shader's default of 1.
    copy->setFloat("_Saturation", 1.5f);
    EXPECT_FLOAT_EQ(base->getFloat("_Brightness"), 0.8f);
    EXPECT_FLOAT_EQ(copy->getFloat("_Brightness"), 0.3f);
    EXPECT_FLOAT_EQ(base->getFloat("_Saturation"), 1.0f) << "the shader's default";
    EXPECT_EQ(copy->mainTexture(), texture);
    EXPECT_EQ(copy->shader(), base->shader());
    EXPECT_NE(copy->version(), base->version());
}

TEST(MaterialTest, PropertiesAndRenderStateComeFromTheShader) {
    auto note = Material::create("Velomir/Note");
    EXPECT_TRUE(note->hasProperty("_Brightness"));
    EXPECT_TRUE(note->hasProperty("_MainTex"));
    EXPECT_FALSE(note->hasProperty("_MaskIntensity"));
    EXPECT_TRUE(note->transparent());
    EXPECT_EQ(note->color(), glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(note->getFloat("_Unknown"), 0.0f);

    auto vignette = Material::create("Velomir/Vignette");
    EXPECT_TRUE(vignette->hasProperty("_MaskIntensity"));
    EXPECT_FLOAT_EQ(vignette->getFloat("_MaskIntensity"), 0.0f);
    // Values above 1 are stored as given, not clamped.
    vignette->setFloat("_MaskIntensity", 2.0f);
    EXPECT_FLOAT_EQ(vignette->getFloat("_MaskIntensity"), 2.0f);

    auto lit = Material::create("Velomir/Lit");
    EXPECT_FALSE(lit->transparent());
    // Lit is opaque, so the additive blend checked next can only have come from the new shader.
    lit->setShader(Shader::find("Velomir/Additive"));
    EXPECT_EQ(lit->blend, BlendMode::Additive) << "a new shader brings its render state";
}

TEST(MaterialTest, UnknownShaderFallsBackAndSaysSo) {
    LogCapture log;
    auto m = Material::create("Nope/Shader");
    // Stops the test here on null, since the next line dereferences the shader.
    ASSERT_NE(m->shader(), nullptr);
    EXPECT_EQ(m->shader()->name(), "Velomir/Unlit");
    EXPECT_TRUE(log.contains(LogLevel::Error, "Nope/Shader"));
}

TEST(MaterialTest, EveryChangeMakesANewVersion) {
    auto m = Material::create("Velomir/Unlit");
    auto v0 = m->version();
    m->setColor({0, 1, 0, 1});
    auto v1 = m->version();
    // Clearing a texture that was never set still counts as a change.
    m->setTexture("_MainTex", nullptr);
    EXPECT_LT(v0, v1);
    EXPECT_LT(v1, m->version());
}

} // namespace Corvane::Velomir::Testing
