#include "kinematics/dof.hpp"

namespace Brakel::DOF {

// Filled in by the chain drawing code, which needs the graphics layer.
void DOFAngleBase::draw() {}
void DOFSlide::draw() {}

}  // namespace Brakel::DOF
