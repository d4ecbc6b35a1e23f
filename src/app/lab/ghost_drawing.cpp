#include "app/lab/ghost_drawing.hpp"

#include <GL/glew.h>

#include "app/my_frame.hpp"
#include "graphics/objects/immediate.hpp"
#include "graphics/shading/shader_program.hpp"
#include "kinematics/system.hpp"

namespace App::Lab {

namespace {

constexpr float BODY_LINE_WIDTH = 3.0f;

}  // namespace

void draw_ghost(const Brakel::System& system, const Vec3f& tint, float alpha) {
    using Orvel::Shading::ShaderProgram;
    // Every colour the chain sets becomes the tint at `alpha` times its own opacity.
    Orvel::Objects::set_color_transform(Vec4f(0.0f, 0.0f, 0.0f, alpha), Vec4f(tint[0], tint[1], tint[2], 0.0f));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);

    ShaderProgram::use(program_points);
    system.draw_joint_points(program_points);
    system.draw_rigid_points(program_points);

    ShaderProgram::use(program_basic);
    program_basic->set_model_matrix(Mat4x4f(MatrixInit::Identity));
    glLineWidth(BODY_LINE_WIDTH);
    system.draw_rigid_lines(program_basic);
    glLineWidth(1.0f);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    Orvel::Objects::reset_color_transform();
}

}  // namespace App::Lab
