#pragma once

#include <map>
#include <memory>
#include <vector>

#include <Eigen/Geometry>

#include "graphics/objects/instanced_mesh.hpp"
#include "math/math.hpp"
#include "scene/urdf_reader.hpp"

namespace Sarn {
class Context;
}
namespace Orvel::Shading {
class ShaderProgram;
}

namespace App::Lab {

// How one robot is drawn: in its own colours, opaque, or as a ghost in one tint.
struct RobotLook {
    bool ghost = false;
    Vec3f tint{1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
};

// The lab's robots drawn as robots: shaded solids between the joint frames (a cylinder along
// each link, a sphere at each joint) and the description's visual geometry (boxes, cylinders,
// spheres and the meshes the loader filled in) in its colours. Every robot queued for a
// frame goes into per-shape instance lists, so a frame costs one draw per shape and pass
// (opaque, then ghosts), however many robots it shows. Ghosts are drawn with coarser
// cylinders and spheres, and a ghost's solid that stands where the opaque robot's same solid
// stands, to half a pixel, is left out: it would be hidden behind it.
class RobotRenderer {
public:
    // Builds the shaded instanced program from `context` and the unit shapes; needs a
    // current context, as every GL object does.
    explicit RobotRenderer(const Sarn::Context* context);
    ~RobotRenderer();
    RobotRenderer(const RobotRenderer&) = delete;
    RobotRenderer& operator=(const RobotRenderer&) = delete;

    // The robot the following poses belong to: its meshes are uploaded once, its links sized.
    // The description must outlive the renderer's use of it.
    void set_robot(const Scenes::RobotScene& robot);
    const Scenes::RobotScene* robot() const { return robot_; }

    // Queues a pose of the robot: its model's link frames in the window's world. A ghost's
    // solids are held against the opaque robot queued before it in the same frame.
    void add(const std::vector<Eigen::Isometry3d>& link_world, const RobotLook& look);
    // Draws what was queued with projection `mat_P` and view `mat_V`, the opaque robots first,
    // then the ghosts blended over them, one sample a pixel where the platform allows (testing
    // depth, not writing it, so no ghost hides another or the opaque robot); empties the queue. Returns the draw calls it made. A
    // ghost's solid that would show within half a pixel of the opaque robot's same solid, in
    // the current viewport, is left out.
    int draw(const Mat4x4f& mat_P, const Mat4x4f& mat_V);
    // How many ghost solids the last draw drew.
    int ghost_solids_drawn() const { return ghost_solids_drawn_; }

    // The solids' colours in a robot's own look.
    static constexpr float LINK_RGB[3] = {0.82f, 0.84f, 0.87f};
    static constexpr float JOINT_RGB[3] = {0.32f, 0.35f, 0.4f};

private:
    enum Shape { CYLINDER, SPHERE, BOX, SHAPES };
    enum class Symmetry {
        None,
        AboutZ,  // any turn about its own z axis (a round cylinder)
        Any,     // any turn about its centre (a ball)
    };
    // One tessellation of a round shape, used for solids whose radius shows under `below_pixels`.
    struct Detail {
        Orvel::Objects::InstancedMesh* mesh = nullptr;
        double below_pixels = 0.0;
        std::vector<Orvel::Objects::Instance> opaque;
    };
    // One mesh kind's instances for each pass.
    struct Batch {
        Orvel::Objects::InstancedMesh* mesh = nullptr;
        Orvel::Objects::InstancedMesh* ghost_mesh = nullptr;
        // Coarser tessellations for opaque solids small on screen, coarsest first; empty for
        // shapes drawn one way only.
        std::vector<Detail> details;
        // Half the unit mesh's extent along each of its axes, for how far a turn moves it.
        Eigen::Vector3d half_extent = Eigen::Vector3d::Ones();
        // The turns that leave the unit mesh where it was, so that a ghost turned only so
        // stands where the opaque robot's solid stands.
        Symmetry symmetry = Symmetry::None;
        std::vector<Orvel::Objects::Instance> opaque;
        std::vector<Orvel::Objects::Instance> ghosts;
    };
    // One solid of a pose, in the order the pose's solids are listed.
    struct Solid {
        Batch* batch;
        Eigen::Isometry3d placement;
        Eigen::Vector3d stretch;
        const float* rgba;
    };
    void list_solids(const std::vector<Eigen::Isometry3d>& link_world, std::vector<Solid>& out);
    // A solid's instance: its placement and stretch, its own colour or the ghost's tint.
    static Orvel::Objects::Instance instance_of(const Solid& solid, const RobotLook& look);
    static void queue(const Solid& solid, const RobotLook& look);
    // Queues an opaque solid in the coarsest tessellation that keeps its outline within half a
    // pixel of round, its radius `radius_pixels` on screen.
    static void queue_opaque(const Solid& solid, double radius_pixels);
    // The batch's symmetry as far as the solid's stretch keeps it.
    static Symmetry symmetry_of(const Solid& solid);

    Orvel::Shading::ShaderProgram* program_ = nullptr;  // owned
    std::unique_ptr<Orvel::Objects::InstancedMesh> shapes_[SHAPES];
    std::unique_ptr<Orvel::Objects::InstancedMesh> ghost_shapes_[SHAPES];
    std::vector<std::unique_ptr<Orvel::Objects::InstancedMesh>> coarse_shapes_;
    Batch batches_[SHAPES];
    // A ghost's solid waiting for the view, which decides whether it would show: `move` bounds
    // how far any point of it stands from the opaque robot's same solid (infinite: no such).
    struct GhostSolid {
        Solid solid;
        RobotLook look;
        double move;
        double reach;
    };
    // The opaque robot's solids queued this frame, which the ghosts' are held against, and
    // every opaque solid waiting for the view, which decides its tessellation.
    std::vector<Solid> shown_;
    std::vector<Solid> opaque_solids_;
    std::vector<Solid> scratch_;
    std::vector<GhostSolid> ghost_solids_;
    int ghost_solids_drawn_ = 0;
    // The robot's meshes, one GPU mesh and batch each, by the loader's geometry.
    std::map<const Scenes::MeshGeometry*, std::unique_ptr<Orvel::Objects::InstancedMesh>> meshes_;
    std::map<const Scenes::MeshGeometry*, Batch> mesh_batches_;
    const Scenes::RobotScene* robot_ = nullptr;
    double link_radius_ = 0.0;
};

}  // namespace App::Lab
