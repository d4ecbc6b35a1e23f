// Our System::solve(10) and ten position-only pseudo-inverse iterations done with Orocos KDL,
// side by side in one process, on the same chain and toward the same goals.
//
// The KDL side is ChainIkSolverPos_NR_JL's loop built from its parts, because two of Debian's
// KDL 1.5.1 solvers cannot be used directly on this chain: the weighted damped-least-squares
// velocity solver fails an Eigen assertion on chains with fewer than six joints, and the
// joint-limited Newton-Raphson solver constructed without limits forbids negative joint values
// (its default lower limit is the smallest positive double).
// Each KDL iteration is:
//   ChainFkSolverPos_recursive::JntToCart   tip frame at q
//   ChainJntToJacSolver::JntToJac           6 x 4 Jacobian at q, referred to the tip
//   rotational rows 3..5 set to zero        position only, like our 3-row effector block
//   SVD_HH::calculate (maxiter 150)         the decomposition ChainIkSolverVel_pinv uses
//   dq = V * S+ * U^T * (goal - tip)        ChainIkSolverVel_pinv's product; singular values
//                                           below its default eps 1e-5 are dropped
//   q += dq, slide clamped to [-0.3, 0.5]   full step, like ours
// in double precision, angles in radians (KDL's own units). SVD_HH is what KDL's own
// pseudo-inverse solver decomposes with; `--kdl-svd jacobi` decomposes the 3 x 4 position
// block with Eigen's JacobiSVD<MatrixXd> instead (one object, sized once), for comparison.
// Our solver works in single precision, angles in degrees, and takes the angle columns about
// the fully rotated world axes, while KDL's X, Y, Z joints turn about their own axes, so the
// two follow different paths toward the same goal. What is compared is the cost of ten
// iterations and each one's final distance to the goal.
//
// `--profile N` only runs N of our solves toward each goal, from the rest pose, untimed: the
// workload for counting instructions with valgrind --tool=callgrind --toggle-collect=...
//
// Timing: for each goal, `--rounds` rounds; in each round a batch of `--batch` solves from the
// rest pose is timed for each solver, the order alternating between rounds so drifting load on
// a shared machine hits both alike. Times are the thread's CPU time, so a batch during which
// the scheduler ran something else is not charged for it; short batches and the median keep
// what is left of such disturbances out of the result. The table shows the median per-solve
// time of each and their ratio (ours / KDL).
#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainjnttojacsolver.hpp>
#include <kdl/frames.hpp>
#include <kdl/jacobian.hpp>
#include <kdl/jntarray.hpp>
#include <kdl/utilities/svd_HH.hpp>

#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "demo_chain.hpp"
#include "support/sample_statistics.hpp"

namespace {

constexpr int ITERATIONS = 10;
constexpr double SLIDE_MIN = -0.3;
constexpr double SLIDE_MAX = 0.5;

// Keeps the compiler from dropping or hoisting work whose result is otherwise unused.
template <typename T>
void keep(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

enum class KdlDecomposition { SVD_HH, JACOBI };

class KdlSolver {
public:
    explicit KdlSolver(KdlDecomposition decomposition)
        : decomposition_(decomposition),
          chain_(make_chain()),
          fk_(chain_),
          jacobian_solver_(chain_),
          joints_(chain_.getNrOfJoints()),
          q_(joints_),
          jacobian_(joints_),
          svd_(jacobian_),
          U_(6, KDL::JntArray(joints_)),
          S_(joints_),
          V_(joints_, KDL::JntArray(joints_)),
          tmp_(joints_),
          jacobi_(3, joints_, Eigen::ComputeFullU | Eigen::ComputeFullV) {}

    void rest() { q_.data.setZero(); }

    // Ten full position-only pseudo-inverse steps toward `goal`.
    void solve(const KDL::Vector& goal) {
        for (int iteration = 0; iteration < ITERATIONS; ++iteration) {
            KDL::Frame tip;
            fk_.JntToCart(q_, tip);
            const KDL::Twist error(goal - tip.p, KDL::Vector::Zero());
            jacobian_solver_.JntToJac(q_, jacobian_);
            if (decomposition_ == KdlDecomposition::JACOBI) {
                jacobi_step(error);
                continue;
            }
            jacobian_.data.bottomRows<3>().setZero();
            svd_.calculate(jacobian_, U_, S_, V_, 150);
            for (unsigned int i = 0; i < joints_; ++i) {
                double sum = 0.0;
                for (int j = 0; j < 6; ++j) sum += U_[j](i) * error(j);
                tmp_(i) = std::fabs(S_(i)) < EPS ? 0.0 : sum / S_(i);
            }
            for (unsigned int i = 0; i < joints_; ++i) {
                double sum = 0.0;
                for (unsigned int j = 0; j < joints_; ++j) sum += V_[i](j) * tmp_(j);
                q_(i) += sum;
            }
            clamp_slide();
        }
    }

    KDL::Vector tip() {
        KDL::Frame frame;
        fk_.JntToCart(q_, frame);
        return frame.p;
    }

    const KDL::JntArray& q() const { return q_; }

private:
    static constexpr double EPS = 1e-5;  // ChainIkSolverVel_pinv's default
    static constexpr unsigned int SLIDE = 3;

    void clamp_slide() { q_(SLIDE) = std::min(std::max(q_(SLIDE), SLIDE_MIN), SLIDE_MAX); }

    // The same step with Eigen's JacobiSVD of the position rows.
    void jacobi_step(const KDL::Twist& error) {
        position_block_ = jacobian_.data.topRows<3>();
        jacobi_.compute(position_block_);
        const Eigen::Vector3d e(error.vel.x(), error.vel.y(), error.vel.z());
        const Eigen::VectorXd& S = jacobi_.singularValues();
        step_.setZero(joints_);
        const Eigen::Vector3d projected = jacobi_.matrixU().transpose() * e;
        for (Eigen::Index i = 0; i < S.size(); ++i)
            if (std::fabs(S(i)) >= EPS) step_ += jacobi_.matrixV().col(i) * (projected(i) / S(i));
        q_.data += step_;
        clamp_slide();
    }

    // The demonstration chain: base up to the ball at (0, 0.5, 0), X, Y and Z rotations there,
    // one unit up to the slide at (0, 1.5, 0), the slide along its Y axis, one unit up to the tip.
    static KDL::Chain make_chain() {
        KDL::Chain chain;
        chain.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::None), KDL::Frame(KDL::Vector(0, 0.5, 0))));
        chain.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::RotX)));
        chain.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::RotY)));
        chain.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::RotZ), KDL::Frame(KDL::Vector(0, 1, 0))));
        chain.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::TransY), KDL::Frame(KDL::Vector(0, 1, 0))));
        return chain;
    }

    KdlDecomposition decomposition_;
    KDL::Chain chain_;
    KDL::ChainFkSolverPos_recursive fk_;
    KDL::ChainJntToJacSolver jacobian_solver_;
    unsigned int joints_;
    KDL::JntArray q_;
    KDL::Jacobian jacobian_;
    KDL::SVD_HH svd_;
    std::vector<KDL::JntArray> U_;
    KDL::JntArray S_;
    std::vector<KDL::JntArray> V_;
    KDL::JntArray tmp_;
    Eigen::JacobiSVD<Eigen::MatrixXd> jacobi_;
    Eigen::MatrixXd position_block_;
    Eigen::VectorXd step_;
};

double thread_seconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Per-solve time of `batch` solves from the rest pose.
template <typename Solve>
double time_batch(int batch, Solve&& solve) {
    const double start = thread_seconds();
    for (int n = 0; n < batch; ++n) solve();
    return (thread_seconds() - start) / batch;
}

struct Row {
    double ours_us, kdl_us, ours_error, kdl_error;
};

Row measure(const bench::Goal& goal, int rounds, int batch, bench::DemoChain& ours, KdlSolver& kdl) {
    const Vec3f our_goal(goal.x, goal.y, goal.z);
    const KDL::Vector kdl_goal(goal.x, goal.y, goal.z);  // the same float values, widened
    auto solve_ours = [&] {
        ours.rest();
        ours.effector->goal = our_goal;
        ours.system.solve(ITERATIONS);
        keep(ours.ball->dof_x.value_target);
    };
    auto solve_kdl = [&] {
        kdl.rest();
        kdl.solve(kdl_goal);
        keep(kdl.q().data);
    };

    // One untimed batch each to warm caches and the branch predictor.
    time_batch(batch, solve_ours);
    time_batch(batch, solve_kdl);
    std::vector<double> ours_times, kdl_times;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            ours_times.push_back(time_batch(batch, solve_ours));
            kdl_times.push_back(time_batch(batch, solve_kdl));
        } else {
            kdl_times.push_back(time_batch(batch, solve_kdl));
            ours_times.push_back(time_batch(batch, solve_ours));
        }
    }

    // The final distance to the goal after one solve from the rest pose.
    solve_ours();
    const Vec3f our_tip = ours.effector->get_position_target();
    const double ours_error = std::sqrt(std::pow(double(our_tip[0]) - goal.x, 2) + std::pow(double(our_tip[1]) - goal.y, 2) +
                                        std::pow(double(our_tip[2]) - goal.z, 2));
    solve_kdl();
    const double kdl_error = (kdl_goal - kdl.tip()).Norm();
    return {median(ours_times) * 1e6, median(kdl_times) * 1e6, ours_error, kdl_error};
}

int int_option(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::max(1, std::atoi(argv[i + 1]));
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = int_option(argc, argv, "--rounds", 201);
    const int batch = int_option(argc, argv, "--batch", 25);
    bool jacobi = false;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--kdl-svd") == 0) jacobi = std::strcmp(argv[i + 1], "jacobi") == 0;

    bench::DemoChain ours;
    if (const int solves = int_option(argc, argv, "--profile", 0); solves > 0) {
        for (const bench::Goal& goal : bench::GOALS)
            for (int n = 0; n < solves; ++n) {
                ours.rest();
                ours.effector->goal = Vec3f(goal.x, goal.y, goal.z);
                ours.system.solve(ITERATIONS);
            }
        std::printf("%d solves toward each of %d goals\n", solves, bench::GOAL_COUNT);
        return 0;
    }
    KdlSolver kdl(jacobi ? KdlDecomposition::JACOBI : KdlDecomposition::SVD_HH);

    std::printf("Ten solver iterations from the rest pose: System::solve(10) vs Orocos KDL (FK + JntToJac + %s,\n"
                "position rows, full step, slide clamped). Thread CPU time per solve, median of %d rounds of %d solves; ratio = ours / KDL.\n\n",
                jacobi ? "Eigen JacobiSVD of the 3x4 block" : "SVD_HH", rounds, batch);
    std::printf("%-30s %12s %12s %7s %13s %13s\n", "goal", "ours us", "KDL us", "ratio", "ours error", "KDL error");
    double worst_ratio = 0.0;
    for (const bench::Goal& goal : bench::GOALS) {
        const Row row = measure(goal, rounds, batch, ours, kdl);
        const double ratio = row.ours_us / row.kdl_us;
        worst_ratio = std::max(worst_ratio, ratio);
        std::printf("%-30s %12.3f %12.3f %7.3f %13.6g %13.6g\n", goal.name, row.ours_us, row.kdl_us, ratio, row.ours_error,
                    row.kdl_error);
    }
    std::printf("\nhighest ratio: %.3f\n", worst_ratio);
    return 0;
}
