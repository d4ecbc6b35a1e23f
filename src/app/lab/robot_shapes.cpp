#include "app/lab/robot_shapes.hpp"

#include <cmath>
#include <cstdint>

namespace App::Lab {

namespace {

void add_vertex(Scenes::MeshGeometry& mesh, const Vec3f& position, const Vec3f& normal) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
}

void add_triangle(Scenes::MeshGeometry& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
}

}  // namespace

// The side's vertices carry radial normals, each cap its own copies with the axis as normal,
// so the edges stay sharp.
Scenes::MeshGeometry unit_cylinder(int sides) {
    Scenes::MeshGeometry mesh;
    for (int i = 0; i <= sides; ++i) {
        const float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / static_cast<float>(sides);
        const Vec3f radial(std::cos(a), std::sin(a), 0.0f);
        add_vertex(mesh, Vec3f(radial[0], radial[1], -0.5f), radial);
        add_vertex(mesh, Vec3f(radial[0], radial[1], 0.5f), radial);
    }
    for (int i = 0; i < sides; ++i) {
        const auto at = static_cast<std::uint32_t>(2 * i);
        add_triangle(mesh, at, at + 2, at + 1);
        add_triangle(mesh, at + 1, at + 2, at + 3);
    }
    for (float z : {-0.5f, 0.5f}) {
        const Vec3f normal(0.0f, 0.0f, z < 0.0f ? -1.0f : 1.0f);
        const auto centre = static_cast<std::uint32_t>(mesh.positions.size());
        add_vertex(mesh, Vec3f(0.0f, 0.0f, z), normal);
        for (int i = 0; i <= sides; ++i) {
            const float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / static_cast<float>(sides);
            add_vertex(mesh, Vec3f(std::cos(a), std::sin(a), z), normal);
        }
        for (int i = 0; i < sides; ++i) {
            const auto rim = centre + 1 + static_cast<std::uint32_t>(i);
            if (z < 0.0f) {
                add_triangle(mesh, centre, rim + 1, rim);
            } else {
                add_triangle(mesh, centre, rim, rim + 1);
            }
        }
    }
    return mesh;
}

Scenes::MeshGeometry unit_sphere(int slices, int stacks) {
    Scenes::MeshGeometry mesh;
    for (int j = 0; j <= stacks; ++j) {
        const float polar = static_cast<float>(M_PI) * static_cast<float>(j) / static_cast<float>(stacks);
        for (int i = 0; i <= slices; ++i) {
            const float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / static_cast<float>(slices);
            const Vec3f point(std::sin(polar) * std::cos(a), std::sin(polar) * std::sin(a), std::cos(polar));
            add_vertex(mesh, point, point);
        }
    }
    const auto row = static_cast<std::uint32_t>(slices + 1);
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const auto at = static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
            add_triangle(mesh, at, at + row, at + 1);
            add_triangle(mesh, at + 1, at + row, at + row + 1);
        }
    return mesh;
}

Scenes::MeshGeometry unit_box() {
    Scenes::MeshGeometry mesh;
    // Each face: its normal and two axes spanning it, ordered so that u x v is the normal.
    const Vec3f axes[3] = {Vec3f(1.0f, 0.0f, 0.0f), Vec3f(0.0f, 1.0f, 0.0f), Vec3f(0.0f, 0.0f, 1.0f)};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            const Vec3f normal = side * axes[axis];
            const Vec3f u = axes[(axis + 1) % 3];
            const Vec3f v = side * axes[(axis + 2) % 3];
            const auto first = static_cast<std::uint32_t>(mesh.positions.size());
            for (const auto& [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
                add_vertex(mesh, 0.5f * (normal + su * u + sv * v), normal);
            add_triangle(mesh, first, first + 1, first + 2);
            add_triangle(mesh, first, first + 2, first + 3);
        }
    return mesh;
}

}  // namespace App::Lab
