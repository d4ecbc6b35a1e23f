#include "app/lab/robot_renderer.hpp"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/lab/robot_framing.hpp"
#include "app/lab/robot_shapes.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"

namespace App::Lab {

namespace {

using Orvel::Objects::InstancedMesh;
using Orvel::Shading::ShaderProgram;

constexpr int CYLINDER_SIDES = 20;
constexpr int SPHERE_SLICES = 16;
constexpr int SPHERE_STACKS = 10;
// Solids small on screen get fewer sides: the software renderer sets up every triangle one by
// one, however few pixels it covers. An n-sided outline of radius r pixels strays
// r (1 - cos(pi / n)) from the circle, under half a pixel with 8 sides up to a radius of 6.5
// pixels, 12 up to 14.6 and 16 up to 25.9; larger solids keep the full tessellation. A ball's
// stacks follow its slices (16 slices is the full ball).
struct RoundDetail {
    int sides;
    int stacks;
    double below_pixels;
};
constexpr RoundDetail COARSE_DETAILS[] = {{8, 6, 6.5}, {12, 8, 14.6}, {16, 10, 25.9}};
// Translucent ghosts show their pose, not their roundness. The software renderer shades every
// 4 x 4 block a triangle touches, so each thin side of a cylinder along a link costs its whole
// length again, and a blended ghost's block costs about three times an opaque one's.
constexpr int GHOST_CYLINDER_SIDES = 6;
constexpr int GHOST_SPHERE_SLICES = 8;
constexpr int GHOST_SPHERE_STACKS = 6;
// A ghost's solid no point of which would show more than this many pixels away from the opaque
// robot's same solid is hidden behind it (ghosts are pushed back in depth), so it is not drawn:
// converged methods stand there, and drawn they would only stripe through the robot.
constexpr double HIDDEN_PIXELS = 0.5;
// A joint's sphere against the link solids' radius.
constexpr double JOINT_SPHERE = 1.15;
// Links shorter than this (frames that coincide) get no cylinder.
constexpr double SHORTEST_LINK = 1e-6;

// Lit from the eye, with a little light from above and a floor of ambient, so the solids
// read as solids from any orbit. Faces seen from behind (a cut mesh) are lit as their fronts.
constexpr const char* SHADED_FRAGMENT =
    "\tvec3 n = normalize(vec_norm_wld);\n"
    "\tvec3 to_eye = normalize(camera_pos - vec_vert_wld.xyz);\n"
    "\tfloat lit = 0.3 + 0.6 * abs(dot(n, to_eye)) + 0.15 * max(n.y, 0.0);\n"
    "\tCOLOR(0) = vec4(min(color.rgb * lit, vec3(1.0)), color.a);\n";

std::unique_ptr<InstancedMesh> upload(const Scenes::MeshGeometry& mesh) {
    return std::make_unique<InstancedMesh>(mesh.positions, mesh.normals, mesh.indices);
}

Eigen::Vector3d half_extent(const Scenes::MeshGeometry& mesh) {
    Eigen::Vector3d half = Eigen::Vector3d::Zero();
    for (const Vec3f& p : mesh.positions)
        for (int axis = 0; axis < 3; ++axis) half[axis] = std::max(half[axis], std::fabs(static_cast<double>(p[axis])));
    return half;
}

// Bounds how far a solid reaching `reach` from its centre stands from where it stood, moved
// from placement `a` to `b`: every point of it at `b` within that of a point of it at `a`. The
// centre's move plus the turn's: a turn by angle t carries a point at most 2 sin(t / 2) times
// its distance from the centre, which is the norm of the difference of the two rotations. A
// turn the solid's shape does not see leaves it where it stood, so for a round cylinder only
// its axis's turn counts, and for a ball none.
template <typename Symmetry>
double farthest_move(const Eigen::Isometry3d& a, const Eigen::Isometry3d& b, double reach, Symmetry symmetry) {
    double turn = 0.0;
    if (symmetry == Symmetry::None) turn = (a.linear() - b.linear()).norm() / std::sqrt(2.0);
    else if (symmetry == Symmetry::AboutZ) turn = (a.linear().col(2) - b.linear().col(2)).norm();
    return (a.translation() - b.translation()).norm() + turn * reach;
}

// Bounds how far on screen, in pixels, a world move of `move` carries any visible point within
// `reach` of `centre`, through projection times view `pv` onto a `width` x `height` viewport:
// a clip coordinate changes by at most its row's norm times the move, and a visible point's
// normalised coordinate (x / w) by at most (|row x| + |row w|) move / w. Infinite when the
// solid may reach the eye's plane.
double pixels_moved(const Eigen::Matrix4d& pv, int width, int height, const Eigen::Vector3d& centre, double reach,
                    double move) {
    const double w_row = pv.block<1, 3>(3, 0).norm();
    const double nearest_w = pv.block<1, 3>(3, 0).dot(centre) + pv(3, 3) - w_row * (reach + move);
    if (!(nearest_w > 0.0)) return std::numeric_limits<double>::infinity();
    const double x = (pv.block<1, 3>(0, 0).norm() + w_row) * 0.5 * width;
    const double y = (pv.block<1, 3>(1, 0).norm() + w_row) * 0.5 * height;
    return std::max(x, y) * move / nearest_w;
}

// Ghosts are rasterised one sample a pixel: the software renderer tests depth and blends each
// of a multisampled pixel's samples, and five translucent robots cover the opaque one's area
// several times over (about 45 % of the ghosts' cost on the Panda). Their edges, half
// transparent, lose their smoothing. WebGL cannot switch multisampling off; there they keep it.
void set_ghost_sampling(bool multisampled) {
#ifndef __EMSCRIPTEN__
    if (multisampled) glEnable(GL_MULTISAMPLE);
    else glDisable(GL_MULTISAMPLE);
#else
    (void)multisampled;
#endif
}

// About how many pixels `length` spans at `centre` through projection times view `pv` onto a
// `width` x `height` viewport: as seen straight ahead, a quarter more for the widening towards
// the window's edges. Infinite at or behind the eye's plane.
double pixels_across(const Eigen::Matrix4d& pv, int width, int height, const Eigen::Vector3d& centre, double length) {
    const double w = pv.block<1, 3>(3, 0).dot(centre) + pv(3, 3);
    if (!(w > 0.0)) return std::numeric_limits<double>::infinity();
    const double x = pv.block<1, 3>(0, 0).norm() * 0.5 * width;
    const double y = pv.block<1, 3>(1, 0).norm() * 0.5 * height;
    return 1.25 * std::max(x, y) * length / w;
}

Mat4x4f single(const Eigen::Isometry3d& frame) {
    Mat4x4f out(MatrixInit::Identity);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out(r, c) = static_cast<float>(frame.matrix()(r, c));
    return out;
}

// A frame at the middle of the segment from `a` to `b` with its z along it.
Eigen::Isometry3d along(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
    Eigen::Isometry3d frame = Eigen::Isometry3d::Identity();
    frame.linear() = Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d::UnitZ(), b - a).toRotationMatrix();
    frame.translation() = 0.5 * (a + b);
    return frame;
}

}  // namespace

RobotRenderer::RobotRenderer(const Sarn::Context* context) {
    program_ = new ShaderProgram();
    auto* vertex = new Orvel::Shading::ShaderVertex(context, Orvel::Objects::INSTANCE_CODE_OBJ,
                                                    Orvel::Objects::INSTANCE_CODE_WLD, "");
    vertex->extra_text_1 = Orvel::Objects::INSTANCE_DECLARATIONS;
    program_->add_vertex_shader(vertex);
    program_->add_fragment_shader(new Orvel::Shading::ShaderFragment(context, SHADED_FRAGMENT));
    program_->build();
    // Standard output belongs to the demo's own program logs; a failure here goes to errors.
    if (!program_->linked)
        std::fprintf(stderr, "ikdemo: the robot program did not build:\n%s%s", program_->get_compile_log().c_str(),
                     program_->get_link_log().c_str());
    const Scenes::MeshGeometry cylinder = unit_cylinder(CYLINDER_SIDES);
    const Scenes::MeshGeometry sphere = unit_sphere(SPHERE_SLICES, SPHERE_STACKS);
    const Scenes::MeshGeometry box = unit_box();
    shapes_[CYLINDER] = upload(cylinder);
    shapes_[SPHERE] = upload(sphere);
    shapes_[BOX] = upload(box);
    ghost_shapes_[CYLINDER] = upload(unit_cylinder(GHOST_CYLINDER_SIDES));
    ghost_shapes_[SPHERE] = upload(unit_sphere(GHOST_SPHERE_SLICES, GHOST_SPHERE_STACKS));
    batches_[CYLINDER].half_extent = half_extent(cylinder);
    batches_[SPHERE].half_extent = half_extent(sphere);
    batches_[BOX].half_extent = half_extent(box);
    for (const RoundDetail& detail : COARSE_DETAILS) {
        coarse_shapes_.push_back(upload(unit_cylinder(detail.sides)));
        batches_[CYLINDER].details.push_back(Detail{coarse_shapes_.back().get(), detail.below_pixels, {}});
        if (detail.sides >= SPHERE_SLICES) continue;
        coarse_shapes_.push_back(upload(unit_sphere(detail.sides, detail.stacks)));
        batches_[SPHERE].details.push_back(Detail{coarse_shapes_.back().get(), detail.below_pixels, {}});
    }
    batches_[CYLINDER].symmetry = Symmetry::AboutZ;
    batches_[SPHERE].symmetry = Symmetry::Any;
    for (int shape = 0; shape < SHAPES; ++shape) {
        batches_[shape].mesh = shapes_[shape].get();
        batches_[shape].ghost_mesh = ghost_shapes_[shape] != nullptr ? ghost_shapes_[shape].get() : shapes_[shape].get();
    }
}

RobotRenderer::~RobotRenderer() { delete program_; }

void RobotRenderer::set_robot(const Scenes::RobotScene& robot) {
    robot_ = &robot;
    link_radius_ = link_radius(robot.model);
    meshes_.clear();
    mesh_batches_.clear();
    for (const Scenes::Visual& visual : robot.visuals) {
        const Scenes::MeshGeometry* geometry = visual.mesh.get();
        if (geometry == nullptr || meshes_.count(geometry) != 0) continue;
        meshes_[geometry] = upload(*geometry);
        Batch& batch = mesh_batches_[geometry];
        batch.mesh = batch.ghost_mesh = meshes_[geometry].get();
        batch.half_extent = half_extent(*geometry);
    }
}

Orvel::Objects::Instance RobotRenderer::instance_of(const Solid& solid, const RobotLook& look) {
    const float* rgba = solid.rgba;
    const Vec4f colour = look.ghost ? Vec4f(look.tint[0], look.tint[1], look.tint[2], look.alpha)
                                    : Vec4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    const Eigen::Vector3d& stretch = solid.stretch;
    const Vec3f scale(static_cast<float>(stretch.x()), static_cast<float>(stretch.y()), static_cast<float>(stretch.z()));
    return Orvel::Objects::make_instance(single(solid.placement), scale, colour);
}

void RobotRenderer::queue(const Solid& solid, const RobotLook& look) {
    (look.ghost ? solid.batch->ghosts : solid.batch->opaque).push_back(instance_of(solid, look));
}

RobotRenderer::Symmetry RobotRenderer::symmetry_of(const Solid& solid) {
    const Eigen::Vector3d& s = solid.stretch;
    switch (solid.batch->symmetry) {
        case Symmetry::Any: return s.x() == s.y() && s.y() == s.z() ? Symmetry::Any : Symmetry::None;
        case Symmetry::AboutZ: return s.x() == s.y() ? Symmetry::AboutZ : Symmetry::None;
        case Symmetry::None: break;
    }
    return Symmetry::None;
}

void RobotRenderer::queue_opaque(const Solid& solid, double radius_pixels) {
    for (Detail& detail : solid.batch->details) {
        if (radius_pixels < detail.below_pixels) {
            detail.opaque.push_back(instance_of(solid, RobotLook()));
            return;
        }
    }
    queue(solid, RobotLook());
}

void RobotRenderer::list_solids(const std::vector<Eigen::Isometry3d>& link_world, std::vector<Solid>& out) {
    out.clear();
    const Brakel::Robot::Model& model = robot_->model;
    static constexpr float LINK_RGBA[4] = {LINK_RGB[0], LINK_RGB[1], LINK_RGB[2], 1.0f};
    static constexpr float JOINT_RGBA[4] = {JOINT_RGB[0], JOINT_RGB[1], JOINT_RGB[2], 1.0f};
    const Eigen::Vector3d joint_stretch = Eigen::Vector3d::Constant(JOINT_SPHERE * link_radius_);
    out.push_back(Solid{&batches_[SPHERE], link_world[0], joint_stretch, JOINT_RGBA});
    for (const Brakel::Robot::Joint& joint : model.joints) {
        const Eigen::Vector3d from = link_world[joint.parent_link].translation();
        const Eigen::Vector3d to = link_world[joint.child_link].translation();
        const double length = (to - from).norm();
        if (length > SHORTEST_LINK)
            out.push_back(Solid{&batches_[CYLINDER], along(from, to), Eigen::Vector3d(link_radius_, link_radius_, length),
                                LINK_RGBA});
        if (joint.moves()) out.push_back(Solid{&batches_[SPHERE], link_world[joint.child_link], joint_stretch, JOINT_RGBA});
    }
    for (const Scenes::Visual& visual : robot_->visuals) {
        const Eigen::Isometry3d placement = link_world[visual.link] * visual.origin;
        Batch* batch = nullptr;
        Eigen::Vector3d stretch = visual.size;
        switch (visual.shape) {
            case Scenes::VisualShape::Box: batch = &batches_[BOX]; break;
            case Scenes::VisualShape::Cylinder: batch = &batches_[CYLINDER]; break;
            case Scenes::VisualShape::Sphere: batch = &batches_[SPHERE]; break;
            case Scenes::VisualShape::Mesh:
                // Without its geometry the link's solid, listed above, stands in for it.
                if (visual.mesh != nullptr) batch = &mesh_batches_[visual.mesh.get()];
                stretch = Eigen::Vector3d::Ones();
                break;
        }
        if (batch != nullptr) out.push_back(Solid{batch, placement, stretch, visual.rgba.data()});
    }
}

void RobotRenderer::add(const std::vector<Eigen::Isometry3d>& link_world, const RobotLook& look) {
    if (robot_ == nullptr) return;
    if (!look.ghost) {
        list_solids(link_world, shown_);
        opaque_solids_.insert(opaque_solids_.end(), shown_.begin(), shown_.end());
        return;
    }
    list_solids(link_world, scratch_);
    for (std::size_t i = 0; i < scratch_.size(); ++i) {
        const Solid& solid = scratch_[i];
        GhostSolid ghost{solid, look, std::numeric_limits<double>::infinity(), 0.0};
        ghost.reach = solid.stretch.cwiseAbs().cwiseProduct(solid.batch->half_extent).norm();
        // The same robot lists its solids in the same order, so the i-th is the same solid.
        if (i < shown_.size() && shown_[i].batch == solid.batch) {
            const Solid& shown = shown_[i];
            const double stretched = (shown.stretch - solid.stretch).cwiseAbs().cwiseProduct(solid.batch->half_extent).norm();
            ghost.move = farthest_move(shown.placement, solid.placement, ghost.reach, symmetry_of(solid)) + stretched;
        }
        ghost_solids_.push_back(ghost);
    }
}

int RobotRenderer::draw(const Mat4x4f& mat_P, const Mat4x4f& mat_V) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    Eigen::Matrix4d p, v;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            p(r, c) = mat_P(r, c);
            v(r, c) = mat_V(r, c);
        }
    const Eigen::Matrix4d pv = p * v;
    for (const Solid& solid : opaque_solids_) {
        double radius_pixels = std::numeric_limits<double>::infinity();
        if (!solid.batch->details.empty()) {
            // A round solid's radius: its cross-section's, as the unit mesh is stretched.
            const double radius = std::max(std::fabs(solid.stretch.x()), std::fabs(solid.stretch.y())) *
                                  solid.batch->half_extent.x();
            radius_pixels = pixels_across(pv, viewport[2], viewport[3], solid.placement.translation(), radius);
        }
        queue_opaque(solid, radius_pixels);
    }
    opaque_solids_.clear();
    ghost_solids_drawn_ = 0;
    for (const GhostSolid& ghost : ghost_solids_) {
        if (pixels_moved(pv, viewport[2], viewport[3], ghost.solid.placement.translation(), ghost.reach, ghost.move) <=
            HIDDEN_PIXELS)
            continue;
        queue(ghost.solid, ghost.look);
        ++ghost_solids_drawn_;
    }
    ghost_solids_.clear();

    std::vector<Batch*> batches;
    for (Batch& batch : batches_) batches.push_back(&batch);
    for (auto& entry : mesh_batches_) batches.push_back(&entry.second);
    ShaderProgram::use(program_);
    program_->set_matrices(mat_P, mat_V, Mat4x4f(MatrixInit::Identity));
    int draws = 0;
    // Every solid is closed and wound outwards, so back faces are never seen, and skipping them
    // halves what the ghosts blend.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (Batch* batch : batches) {
        for (Detail& detail : batch->details) {
            if (detail.opaque.empty()) continue;
            detail.mesh->draw(detail.opaque.data(), static_cast<int>(detail.opaque.size()));
            ++draws;
            detail.opaque.clear();
        }
        if (batch->opaque.empty() || batch->mesh == nullptr) continue;
        batch->mesh->draw(batch->opaque.data(), static_cast<int>(batch->opaque.size()));
        ++draws;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // A ghost in the opaque robot's pose lies at its depth; pushed back a little it stays
    // behind it instead of striping through it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 4.0f);
    set_ghost_sampling(false);
    for (Batch* batch : batches) {
        if (batch->ghosts.empty() || batch->ghost_mesh == nullptr) continue;
        batch->ghost_mesh->draw(batch->ghosts.data(), static_cast<int>(batch->ghosts.size()));
        ++draws;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    set_ghost_sampling(true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    for (Batch* batch : batches) {
        batch->opaque.clear();
        batch->ghosts.clear();
    }
    shown_.clear();
    return draws;
}

}  // namespace App::Lab
