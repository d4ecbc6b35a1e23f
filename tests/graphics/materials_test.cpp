/*
 * Checks that a new Material2D starts with the lighting defaults, and that destroying a material
 * through a MaterialBase pointer deletes only the attachments added with the owned flag set.
 * CountingAttachment raises a caller's counter when destroyed, so the test can see which
 * attachments were deleted.
 */
#include "graphics/materials/material_2d.hpp"
#include "support/check_recorder.hpp"

namespace {

using namespace Orvel::Materials;

TEST(MaterialTest, NewMaterial2DHasTheLightingDefaults) {
    const Material2D material("[SphereMaterial]");
    EXPECT_EQ(material.kind, 0);
    EXPECT_EQ(material.name, "[SphereMaterial]");
    EXPECT_EQ(material.ambient, Vec3f(0, 0, 0));
    EXPECT_EQ(material.refl_diff, Vec3f(1, 1, 1));
    EXPECT_EQ(material.refl_spec, Vec3f(1, 1, 1));
    EXPECT_EQ(material.refl_exp, 128.0f);
    EXPECT_FALSE(material.two_sided);
    EXPECT_TRUE(material.attachments.empty());
}

// Counts its deletions, so the test sees which attachments the material deleted.
class CountingAttachment : public MaterialAttachment {
public:
    explicit CountingAttachment(int& deleted) : deleted_(deleted) {}
    ~CountingAttachment() override { ++deleted_; }

private:
    // Held by reference, so the counter must outlive every attachment; the test declares both
    // counters before the material's scope.
    int& deleted_;
};

TEST(MaterialTest, DestructionDeletesOnlyOwnedAttachments) {
    int owned_deleted = 0;
    int borrowed_deleted = 0;
    // A stack object whose lifetime outlasts the material's scope, so it must be added with the
    // owned flag false.
    CountingAttachment borrowed(borrowed_deleted);
    {
        std::unique_ptr<MaterialBase> material = std::make_unique<Material2D>("m");
        material->attachments.emplace_back(new CountingAttachment(owned_deleted), true);
        material->attachments.emplace_back(&borrowed, false);
        material->attachments.emplace_back(new CountingAttachment(owned_deleted), true);
    }
    // Two attachments were added as owned, so two deletions are expected; the borrowed one must
    // count zero.
    EXPECT_EQ(owned_deleted, 2);
    EXPECT_EQ(borrowed_deleted, 0);
}

}  // namespace
