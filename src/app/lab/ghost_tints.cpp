#include "app/lab/ghost_tints.hpp"

#include "kinematics/solvers/registry.hpp"

namespace App::Lab {

Vec3f ghost_tint(const std::string& method) {
    const Brakel::Solvers::Method* row = Brakel::Solvers::find_method(method);
    if (row == nullptr) return Vec3f(0.8f, 0.8f, 0.8f);
    return Vec3f(row->tint[0], row->tint[1], row->tint[2]);
}

}  // namespace App::Lab
