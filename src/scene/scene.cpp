#include "scene/scene.hpp"

#include "kinematics/kinematics.hpp"

namespace Scenes {

Scene::Scene() = default;
Scene::~Scene() = default;

void Scene::reset_pose() {
    std::size_t i = 0;
    for (Brakel::JointBase* joint : system->joints)
        for (Brakel::JointBase::DOFBase* record : {static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_x),
                                                  static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_y),
                                                  static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_z),
                                                  static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_slide)}) {
            record->value = record->value_target = rest_values[i];
            ++i;
        }
}

void Scene::reset() {
    reset_pose();
    for (std::size_t k = 0; k < effectors.size(); ++k) effectors[k]->goal = initial_goals[k];
}

}  // namespace Scenes
