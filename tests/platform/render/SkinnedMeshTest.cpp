#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/render/MeshBuilders.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/EngineTest.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

// A page: a strip along +x, its left half on the spine bone, its right half on the edge bone, the
// middle column shared half and half.
class SkinnedMeshTest : public EngineTest {
protected:
    SkinnedMeshRenderer* skin = nullptr;
    SceneObject* spine = nullptr;
    SceneObject* edge = nullptr;

    void SetUp() override {
        SceneObject& book = engine.createObject("Book");
        book.transform().setPosition({10, 0, 0});
        spine = &engine.createObject("Spine", &book.transform());
        edge = &engine.createObject("Edge", &spine->transform());
        // The edge bone's joint sits at the page's middle.
        auto page = Meshes::plane(2.0f, 1.0f, 2, 1);
        for (const auto& p : page->positions) {
            float w = std::clamp(p.x * 0.5f + 0.5f, 0.0f, 1.0f); // 0 at x = -1, 1 at x = +1
            page->boneIndices.push_back({0, 1, 0, 0});
            page->boneWeights.push_back({1.0f - w, w, 0, 0});
        }
        SceneObject& pageObject = engine.createObject("Page", &book.transform());
        skin = &pageObject.addComponent<SkinnedMeshRenderer>();
        skin->setSharedMesh(page);
        skin->setBones({spine, edge});
    }
};

TEST_F(SkinnedMeshTest, AtTheBindPoseTheMeshIsUnchanged) {
    const Mesh& baked = skin->bakeMesh();
    ASSERT_EQ(baked.positions.size(), skin->sharedMesh()->positions.size());
    for (std::size_t i = 0; i < baked.positions.size(); ++i) {
        EXPECT_NEAR(baked.positions[i].x, skin->sharedMesh()->positions[i].x, 1e-5f);
        EXPECT_NEAR(baked.positions[i].y, skin->sharedMesh()->positions[i].y, 1e-5f);
    }
}

TEST_F(SkinnedMeshTest, MovingABoneCarriesItsWeightedVertices) {
    edge->transform().setLocalPosition({0, 2, 0});
    const Mesh& baked = skin->bakeMesh();
    const auto& src = skin->sharedMesh()->positions;
    for (std::size_t i = 0; i < src.size(); ++i) {
        float w = std::clamp(src[i].x * 0.5f + 0.5f, 0.0f, 1.0f);
        EXPECT_NEAR(baked.positions[i].y, 2.0f * w, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(baked.positions[i].x, src[i].x, 1e-5f);
    }
    // Moving the whole book moves nothing relative to the page.
    engine.find("Book")->transform().setPosition({-4, 3, 2});
    const Mesh& same = skin->bakeMesh();
    EXPECT_NEAR(same.positions.back().y, 2.0f, 1e-4f);
}

TEST_F(SkinnedMeshTest, TurningThePageBendsItAndItsNormals) {
    // The edge half swings up a quarter turn about the middle, like a page being turned.
    edge->transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    const Mesh& baked = skin->bakeMesh();
    const auto& src = skin->sharedMesh()->positions;
    int edgeVertices = 0;
    for (std::size_t i = 0; i < src.size(); ++i) {
        if (src[i].x > 0.99f) {
            ++edgeVertices;
            EXPECT_NEAR(baked.positions[i].x, 0.0f, 1e-4f);
            EXPECT_NEAR(baked.positions[i].y, 1.0f, 1e-4f);
            EXPECT_NEAR(baked.normals[i].x, -1.0f, 1e-4f) << "the normal turns with it";
        } else if (src[i].x < -0.99f) {
            EXPECT_NEAR(baked.positions[i].x, -1.0f, 1e-4f) << "the spine half stays";
            EXPECT_NEAR(baked.normals[i].y, 1.0f, 1e-4f);
        }
    }
    EXPECT_EQ(edgeVertices, 2);
    EXPECT_NEAR(skin->bounds().max.y, 1.0f, 1e-4f);
}

TEST_F(SkinnedMeshTest, WithoutBonesTheSharedMeshIsDrawn) {
    auto& plain = engine.createObject("Plane").addComponent<SkinnedMeshRenderer>();
    auto mesh = Meshes::box(glm::vec3(1));
    plain.setSharedMesh(mesh);
    EXPECT_EQ(&plain.bakeMesh(), mesh.get());
}

} // namespace Corvane::Velomir::Testing
