#pragma once

#include <type_traits>

#include "base/check.hpp"

// X11's headers define None as a macro, which would rewrite the enumerator below and this
// header's uses of it; the macro is set aside here and restored at the end of the header.
#pragma push_macro("None")
#undef None

enum class MatrixInit { None = 0, Identity = 1, Zeros = 2, Ones = 3 };

// Reports a bad element index through check and then ends the program with the same message
// on stderr: carrying on would read or write outside the matrix's storage.
// `format` holds one %d for the index.
[[noreturn]] void stop_on_bad_matrix_index(const char* format, int index);

// A fixed-size R x C matrix of T stored row-major (element (r, c) at linear position r * C + c).
// Vectors are one-column matrices and transforms act on column vectors (p' = M * p).
template <typename T, int R, int C>
class Matrix {
    static_assert(R > 0 && C > 0, "A matrix needs at least one row and one column");

public:
    using value_type = T;
    static constexpr int rows = R;
    static constexpr int columns = C;

    // Leaves the elements unset, like a plain array.
    Matrix() = default;

    // Exactly R * C values in row-major order; int, float and double may be mixed freely.
    template <typename... Values,
              typename = std::enable_if_t<sizeof...(Values) == R * C &&
                                          (std::is_arithmetic_v<Values> && ...)>>
    Matrix(Values... values) : elements_{static_cast<T>(values)...} {}

    explicit Matrix(MatrixInit mode) {
        switch (mode) {
            case MatrixInit::None:
                break;
            case MatrixInit::Identity:
                check(R == C, "Cannot make non-square identity matrix");
                // A non-square type still gets ones on its main diagonal.
                for (int r = 0; r < R; ++r)
                    for (int c = 0; c < C; ++c) elements_[r * C + c] = r == c ? T(1) : T(0);
                break;
            case MatrixInit::Zeros:
                fill(T(0));
                break;
            case MatrixInit::Ones:
                fill(T(1));
                break;
            default:
                check(false, "Implementation error!");
                break;
        }
    }

    // Element (r, c).
    T& operator()(int r, int c) {
        check_row(r);
        check_column(c);
        return elements_[r * C + c];
    }
    const T& operator()(int r, int c) const {
        check_row(r);
        check_column(c);
        return elements_[r * C + c];
    }

    // For a vector: the element at linear position i. For a matrix with several columns: the
    // address of row i's first element, so that m[r][c] reads element (r, c).
    decltype(auto) operator[](int i) {
        if constexpr (C == 1) {
            check_linear(i);
            return (elements_[i]);
        } else {
            check_row(i);
            return &elements_[i * C];
        }
    }
    decltype(auto) operator[](int i) const {
        if constexpr (C == 1) {
            check_linear(i);
            return (elements_[i]);
        } else {
            check_row(i);
            return &elements_[i * C];
        }
    }

    // The R * C elements in row-major order (for handing a matrix to OpenGL).
    T* data() { return elements_; }
    const T* data() const { return elements_; }

    Matrix& operator*=(T s) {
        for (T& e : elements_) e *= s;
        return *this;
    }

    // Multiplies by the reciprocal, as the rest of the system expects; a zero divisor is
    // reported and still yields the infinite reciprocal's result.
    Matrix& operator/=(T d) {
        check(d != T(0), "Divisor must be nonzero!");
        const T reciprocal = T(1) / d;
        for (T& e : elements_) e *= reciprocal;
        return *this;
    }

private:
    static void check_linear(int i) {
        if (i < 0 || i >= R * C) stop_on_bad_matrix_index("Matrix access index %d out of bounds!", i);
    }
    static void check_row(int r) {
        if (r < 0 || r >= R) stop_on_bad_matrix_index("Matrix row index %d out of bounds!", r);
    }
    static void check_column(int c) {
        if (c < 0 || c >= C) stop_on_bad_matrix_index("Matrix column index %d out of bounds!", c);
    }
    void fill(T value) {
        for (T& e : elements_) e = value;
    }

    T elements_[R * C];
};

using Vec2i = Matrix<int, 2, 1>;
using Vec3i = Matrix<int, 3, 1>;
using Vec4i = Matrix<int, 4, 1>;
using Vec3f = Matrix<float, 3, 1>;
using Vec4f = Matrix<float, 4, 1>;
using Mat3x3f = Matrix<float, 3, 3>;
using Mat4x4f = Matrix<float, 4, 4>;

// Exact element-wise comparison.
template <typename T, int R, int C>
bool operator==(const Matrix<T, R, C>& a, const Matrix<T, R, C>& b) {
    for (int i = 0; i < R * C; ++i)
        if (a.data()[i] != b.data()[i]) return false;
    return true;
}
template <typename T, int R, int C>
bool operator!=(const Matrix<T, R, C>& a, const Matrix<T, R, C>& b) {
    return !(a == b);
}

// Matrix product; each sum runs k = 0, 1, ... in ascending order so results are reproducible.
template <typename T, int R, int K, int C>
Matrix<T, R, C> operator*(const Matrix<T, R, K>& a, const Matrix<T, K, C>& b) {
    Matrix<T, R, C> result;
    const T* x = a.data();
    const T* y = b.data();
    T* out = result.data();
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < C; ++j) {
            T sum = x[i * K] * y[j];
            for (int k = 1; k < K; ++k) sum += x[i * K + k] * y[k * C + j];
            out[i * C + j] = sum;
        }
    }
    return result;
}

template <typename T, int R, int C>
Matrix<T, C, R> transpose(const Matrix<T, R, C>& m) {
    Matrix<T, C, R> result;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) result.data()[c * R + r] = m.data()[r * C + c];
    return result;
}

template <typename T, int R, int C>
Matrix<T, R, C> operator+(const Matrix<T, R, C>& a, const Matrix<T, R, C>& b) {
    Matrix<T, R, C> result;
    for (int i = 0; i < R * C; ++i) result.data()[i] = a.data()[i] + b.data()[i];
    return result;
}

template <typename T, int R, int C>
Matrix<T, R, C> operator-(const Matrix<T, R, C>& a, const Matrix<T, R, C>& b) {
    Matrix<T, R, C> result;
    for (int i = 0; i < R * C; ++i) result.data()[i] = a.data()[i] - b.data()[i];
    return result;
}

// The scalar's type is not deduced, so 2 * v works for a float vector.
template <typename T, int R, int C>
Matrix<T, R, C> operator*(typename Matrix<T, R, C>::value_type s, const Matrix<T, R, C>& m) {
    Matrix<T, R, C> result;
    for (int i = 0; i < R * C; ++i) result.data()[i] = s * m.data()[i];
    return result;
}

#pragma pop_macro("None")
