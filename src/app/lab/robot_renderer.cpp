#include "app/lab/robot_renderer.hpp"

#include <GL/glew.h>

#include <cstdio>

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
    shapes_[CYLINDER] = upload(unit_cylinder(CYLINDER_SIDES));
    shapes_[SPHERE] = upload(unit_sphere(SPHERE_SLICES, SPHERE_STACKS));
    shapes_[BOX] = upload(unit_box());
    for (int shape = 0; shape < SHAPES; ++shape) batches_[shape].mesh = shapes_[shape].get();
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
        mesh_batches_[geometry].mesh = meshes_[geometry].get();
    }
}

void RobotRenderer::add_solid(Batch& batch, const Eigen::Isometry3d& placement, const Eigen::Vector3d& stretch,
                              const float* rgba, const RobotLook& look) {
    const Vec4f colour = look.ghost ? Vec4f(look.tint[0], look.tint[1], look.tint[2], look.alpha)
                                    : Vec4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    const Vec3f scale(static_cast<float>(stretch.x()), static_cast<float>(stretch.y()), static_cast<float>(stretch.z()));
    (look.ghost ? batch.ghosts : batch.opaque).push_back(Orvel::Objects::make_instance(single(placement), scale, colour));
}

void RobotRenderer::add(const std::vector<Eigen::Isometry3d>& link_world, const RobotLook& look) {
    if (robot_ == nullptr) return;
    const Brakel::Robot::Model& model = robot_->model;
    const float link_rgba[4] = {LINK_RGB[0], LINK_RGB[1], LINK_RGB[2], 1.0f};
    const float joint_rgba[4] = {JOINT_RGB[0], JOINT_RGB[1], JOINT_RGB[2], 1.0f};
    const double r = link_radius_;
    add_solid(batches_[SPHERE], link_world[0], Eigen::Vector3d::Constant(JOINT_SPHERE * r), joint_rgba, look);
    for (const Brakel::Robot::Joint& joint : model.joints) {
        const Eigen::Vector3d from = link_world[joint.parent_link].translation();
        const Eigen::Vector3d to = link_world[joint.child_link].translation();
        const double length = (to - from).norm();
        if (length > SHORTEST_LINK) add_solid(batches_[CYLINDER], along(from, to), Eigen::Vector3d(r, r, length), link_rgba, look);
        if (joint.moves())
            add_solid(batches_[SPHERE], link_world[joint.child_link], Eigen::Vector3d::Constant(JOINT_SPHERE * r),
                      joint_rgba, look);
    }
    for (const Scenes::Visual& visual : robot_->visuals) {
        const Eigen::Isometry3d placement = link_world[visual.link] * visual.origin;
        switch (visual.shape) {
            case Scenes::VisualShape::Box: add_solid(batches_[BOX], placement, visual.size, visual.rgba.data(), look); break;
            case Scenes::VisualShape::Cylinder:
                add_solid(batches_[CYLINDER], placement, visual.size, visual.rgba.data(), look);
                break;
            case Scenes::VisualShape::Sphere:
                add_solid(batches_[SPHERE], placement, visual.size, visual.rgba.data(), look);
                break;
            case Scenes::VisualShape::Mesh:
                // Without its geometry the link's solid, drawn above, stands in for it.
                if (visual.mesh != nullptr)
                    add_solid(mesh_batches_[visual.mesh.get()], placement, Eigen::Vector3d::Ones(), visual.rgba.data(), look);
                break;
        }
    }
}

int RobotRenderer::draw(const Mat4x4f& mat_P, const Mat4x4f& mat_V) {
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
    for (Batch* batch : batches) {
        if (batch->ghosts.empty() || batch->mesh == nullptr) continue;
        batch->mesh->draw(batch->ghosts.data(), static_cast<int>(batch->ghosts.size()));
        ++draws;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    for (Batch* batch : batches) {
        batch->opaque.clear();
        batch->ghosts.clear();
    }
    return draws;
}

}  // namespace App::Lab
