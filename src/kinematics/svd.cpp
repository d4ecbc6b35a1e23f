#include "kinematics/svd.hpp"

#include <Eigen/SVD>

namespace Brakel {

void singular_value_decomposition(const float* a, int m, int n, float* u, float* singular_values, float* v) {
    Eigen::MatrixXf A2(m, n);
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c) A2(r, c) = a[r * n + c];

    Eigen::JacobiSVD<Eigen::MatrixXf> svd(A2, Eigen::ComputeFullU | Eigen::ComputeFullV);

    const Eigen::MatrixXf& U2 = svd.matrixU();
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) u[r * m + c] = U2(r, c);
    const Eigen::VectorXf& values = svd.singularValues();
    for (int i = 0; i < values.size(); ++i) singular_values[i] = values(i);
    const Eigen::MatrixXf& V2 = svd.matrixV();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) v[r * n + c] = V2(r, c);
}

}  // namespace Brakel
