#include "kinematics/solvers/sdls.hpp"

#include <algorithm>
#include <cmath>

#include <Eigen/SVD>

#include "kinematics/solvers/dense_jacobian.hpp"
#include "kinematics/solvers/kinematic_chain.hpp"

namespace Brakel::Solvers {

namespace {

enum { SDLS_GAMMA_MAX, SDLS_CLAMP };

constexpr float QUARTER_PI = 0.785398163f;

// Scales v down, if needed, so that no entry exceeds `limit` in magnitude (the paper's
// ClampMaxAbs): the direction is kept, only the largest change is bounded.
void clamp_max_abs(Eigen::VectorXd& v, double limit) {
    const double largest = v.cwiseAbs().maxCoeff();
    if (largest > limit) v *= limit / largest;
}

}  // namespace

SelectivelyDampedSolver::SelectivelyDampedSolver() {
    parameters_ = {
        {"gamma_max", "largest change of one degree of freedom per iteration (radians or units)", QUARTER_PI, 1e-3f,
         3.14159265f},
        {"clamp", "longest error per effector taken into one step (world units)", 0.5f, 1e-3f, 100.0f},
    };
}

namespace {

// One selectively damped step for J and e: the pseudo-inverse step split by singular vectors,
// each part bounded by its own gamma_i, the sum bounded by gamma_max.
Eigen::VectorXd selectively_damped_step(const Eigen::MatrixXd& J, const Eigen::VectorXd& e, double gamma_max) {
    // Every goal's rows come in threes (a position, an orientation): each three is one end
    // effector in the paper's sense.
    const int effectors = static_cast<int>(J.rows()) / 3;
    const int n = static_cast<int>(J.cols());
    Eigen::VectorXd step = Eigen::VectorXd::Zero(n);

    // rho(l, j): how far effector l moves per unit of degree of freedom j; summed over l, the
    // joint-space response that M_i weighs.
    Eigen::VectorXd response = Eigen::VectorXd::Zero(n);
    for (int j = 0; j < n; ++j)
        for (int l = 0; l < effectors; ++l) response[j] += J.block<3, 1>(3 * l, j).norm();

    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(J, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    const Eigen::MatrixXd& U = svd.matrixU();
    const Eigen::MatrixXd& V = svd.matrixV();
    if (sigma.size() == 0 || !(sigma[0] > 0.0)) return step;  // nothing moves any effector
    // Rounding leaves values of a truly singular direction near eps * sigma_max rather than 0;
    // those are rank deficiency, not motion.
    const double negligible =
        sigma[0] * static_cast<double>(std::max(J.rows(), J.cols())) * Eigen::NumTraits<double>::epsilon();

    Eigen::VectorXd part(n);
    for (int i = 0; i < sigma.size(); ++i) {
        if (!(sigma[i] > negligible)) break;  // descending order
        const double alpha = U.col(i).dot(e);
        // N_i: how far the effectors move, together, along the i-th output direction per unit
        // of it.
        double N = 0.0;
        for (int l = 0; l < effectors; ++l) N += U.block<3, 1>(3 * l, i).norm();
        // M_i: how far they would swing for the joint motion that produces that unit.
        const double M = V.col(i).cwiseAbs().dot(response) / sigma[i];
        const double gamma = std::min(1.0, N / M) * gamma_max;
        part = (alpha / sigma[i]) * V.col(i);
        clamp_max_abs(part, gamma);
        step += part;
    }
    clamp_max_abs(step, gamma_max);
    return step;
}

}  // namespace

void SelectivelyDampedSolver::iterate(KinematicChain& chain) {
    Eigen::MatrixXd J;
    Eigen::VectorXd e;
    if (!build_dense(chain, axes, J, e) || J.cols() == 0) return;
    clamp_errors(chain, e, parameter(SDLS_CLAMP));
    const double gamma_max = parameter(SDLS_GAMMA_MAX);
    const Eigen::VectorXd step = step_within_limits(chain, J, e, [gamma_max](const Eigen::MatrixXd& J, const Eigen::VectorXd& e) {
        return selectively_damped_step(J, e, gamma_max);
    });
    chain.apply_step(step.data());
}

}  // namespace Brakel::Solvers
