// Meshes and immediate mode drawn into a small framebuffer object and read back from GL.
#include "orvel_gl_fixture.hpp"

namespace {

using namespace Orvel::Objects;
using Orvel::Shading::ShaderProgram;

constexpr int SIZE = 32;
const Pixel BLACK{0, 0, 0, 255};
const Pixel CYAN{0, 255, 255, 255};

// Window pixel of an NDC position in the SIZE x SIZE target.
int pixel_of(float ndc) { return static_cast<int>((ndc + 1.0f) * 0.5f * SIZE); }

class ImmediateGLTest : public OrvelGLTest {
protected:
    void SetUp() override {
        OrvelGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        program_ = make_color_program();
        ShaderProgram::use(program_.get());
        const Mat4x4f I(MatrixInit::Identity);
        program_->set_matrices(I, I, I);  // vertices are given in clip space
    }
    void TearDown() override {
        color(1, 1, 1, 1);
        OrvelGLTest::TearDown();
    }
    std::unique_ptr<ShaderProgram> program_;
};

TEST_F(ImmediateGLTest, FaceTypesCoverWhatTheirRunDescribes) {
    // The square (-0.5, -0.5) to (0.5, 0.5); probes at the centres of its four triangles.
    const float a[2] = {-0.5f, -0.5f}, b[2] = {0.5f, -0.5f}, c[2] = {0.5f, 0.5f}, d[2] = {-0.5f, 0.5f};
    const int lower = pixel_of(-0.3f), upper = pixel_of(0.3f), mid = pixel_of(0.0f);
    struct Case {
        const char* name;
        int per_face;
        bool stripped;
        std::vector<const float*> sent;
        bool lower_right, upper_left;  // whether the probes in those halves are coloured
    };
    const Case cases[] = {
        {"triangles", 3, false, {a, b, c, d}, true, false},  // the fourth vertex is dropped
        {"triangle strip", 3, true, {a, b, d, c}, true, true},
        {"quad", 4, false, {a, b, c, d}, true, true},
        {"quad strip, first quad only", 4, true, {a, b, c, d, d}, true, true},
    };
    for (const Case& t : cases) {
        auto target = make_target(SIZE, SIZE, false);
        color(0, 1, 1, 1);
        begin(t.per_face, t.stripped);
        for (const float* v : t.sent) vertex(v[0], v[1], 0.0f, 1.0f);
        end();
        EXPECT_EQ(read_pixel(upper, lower), t.lower_right ? CYAN : BLACK) << t.name;
        EXPECT_EQ(read_pixel(lower, upper), t.upper_left ? CYAN : BLACK) << t.name;
        EXPECT_EQ(read_pixel(1, 1), BLACK) << t.name;  // outside the square
        EXPECT_EQ(read_pixel(mid, mid), CYAN) << t.name;
        EXPECT_TRUE(checks().empty()) << t.name;
    }
}

TEST_F(ImmediateGLTest, LineStripDrawsEverySegmentAndPointsTheirPixel) {
    auto target = make_target(SIZE, SIZE, false);
    // A U through three sides of the square (pixel centres of rows/columns 8 and 24).
    const float lo = -0.5f + 1.0f / SIZE, hi = 0.5f + 1.0f / SIZE;
    color(Vec3f(1, 0, 0));
    begin(2, true);
    vertex(lo, hi, 0, 1);
    vertex(lo, lo, 0, 1);
    vertex(hi, lo, 0, 1);
    vertex(hi, hi, 0, 1);
    end();
    const Pixel RED{255, 0, 0, 255};
    EXPECT_EQ(read_pixel(8, 16), RED);   // left side
    EXPECT_EQ(read_pixel(16, 8), RED);   // bottom
    EXPECT_EQ(read_pixel(24, 16), RED);  // right side
    EXPECT_EQ(read_pixel(16, 24), BLACK);  // the open top
    EXPECT_EQ(read_pixel(16, 16), BLACK);

    color(0, 0, 1, 1);
    begin(1, false);
    vertex(Vec3f(0.0f + 1.0f / SIZE, 0.0f + 1.0f / SIZE, 0.0f));
    end();
    EXPECT_EQ(read_pixel(16, 16), (Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(checks().empty());
}

TEST_F(ImmediateGLTest, NothingIsDrawnWithoutAProgram) {
    auto target = make_target(SIZE, SIZE, false);
    ShaderProgram::use(nullptr);
    begin(3, false);
    vertex(-1, -1, 0, 1);
    vertex(1, -1, 0, 1);
    vertex(0, 1, 0, 1);
    end();
    EXPECT_EQ(read_pixel(16, 8), BLACK);
    EXPECT_EQ(checks(),
              std::vector<std::string>{"Cannot draw immediate-mode vertices without a current shader program!"});
}

// The pixel centre of column or row p in NDC.
float centre_of(int p) { return (2.0f * static_cast<float>(p) + 1.0f) / SIZE - 1.0f; }

// A run's faces are drawn together, yet each with the program and uniforms that were current
// when it was finished: a change inside the run must not reach the faces before it.
TEST_F(ImmediateGLTest, FacesFinishedBeforeAChangeInsideARunKeepWhatWasCurrent) {
    auto red = std::make_unique<ShaderProgram>();
    red->add_vertex_shader(new Orvel::Shading::ShaderVertex(gl_context(), "", "", ""));
    red->add_fragment_shader(
        new Orvel::Shading::ShaderFragment(gl_context(), "\tCOLOR(0) = vec4(1.0, 0.0, 0.0, 1.0);\n"));
    red->build();
    const Mat4x4f I(MatrixInit::Identity);
    ShaderProgram::use(red.get());
    red->set_matrices(I, I, I);
    const Pixel RED{255, 0, 0, 255};
    // The second point lands on column 16: moved there by the model matrix, or sent there.
    struct Case {
        const char* name;
        bool change_program;  // otherwise the model matrix moves the second point 8 columns right
        Pixel second;
    };
    const Case cases[] = {{"model matrix", false, CYAN}, {"program", true, RED}};
    for (const Case& t : cases) {
        auto target = make_target(SIZE, SIZE, false);
        ShaderProgram::use(program_.get());
        program_->set_model_matrix(I);
        color(0, 1, 1, 1);
        begin(1, false);
        vertex(centre_of(8), centre_of(8), 0, 1);
        if (t.change_program)
            ShaderProgram::use(red.get());
        else
            program_->set_model_matrix(get_translate(0.5f, 0.0f, 0.0f));
        vertex(t.change_program ? centre_of(16) : centre_of(8), centre_of(8), 0, 1);
        end();
        EXPECT_EQ(read_pixel(8, 8), CYAN) << t.name;
        EXPECT_EQ(read_pixel(16, 8), t.second) << t.name;
    }
    ShaderProgram::use(program_.get());
    program_->set_model_matrix(I);
    EXPECT_TRUE(checks().empty());
}

// Runs of every length and face type, one after another, draw through one stream: each run
// draws all of its faces and none of an earlier, longer one.
TEST_F(ImmediateGLTest, RunsOfAnyLengthAndTypeFollowOneAnother) {
    auto target = make_target(SIZE, SIZE, false);
    // Row r: a run of `points` points from column 0, in its own colour.
    struct Row {
        int row, points;
        Vec3f colour;
    };
    const Row rows[] = {
        {2, 32, Vec3f(1, 0, 0)}, {5, 1, Vec3f(0, 1, 0)}, {9, 17, Vec3f(0, 0, 1)}, {13, 3, Vec3f(1, 1, 0)}};
    for (const Row& r : rows) {
        color(r.colour);
        begin(1, false);
        for (int c = 0; c < r.points; ++c) vertex(centre_of(c), centre_of(r.row), 0, 1);
        end();
    }
    // Then a quad over rows 20 to 27 and a line along row 30, after the points.
    color(0, 1, 1, 1);
    begin(4, false);
    for (const auto& [x, y] : {std::pair{-1.0f, centre_of(20) - 0.01f}, {1.0f, centre_of(20) - 0.01f},
                               {1.0f, centre_of(27) + 0.01f}, {-1.0f, centre_of(27) + 0.01f}})
        vertex(x, y, 0, 1);
    end();
    begin(2, false);
    vertex(-1.0f, centre_of(30), 0, 1);
    vertex(1.0f, centre_of(30), 0, 1);
    end();
    for (const Row& r : rows) {
        const Pixel expected{static_cast<int>(r.colour[0] * 255), static_cast<int>(r.colour[1] * 255),
                             static_cast<int>(r.colour[2] * 255), 255};
        EXPECT_EQ(read_pixel(0, r.row), expected) << "row " << r.row;
        EXPECT_EQ(read_pixel(r.points - 1, r.row), expected) << "row " << r.row;
        if (r.points < SIZE) EXPECT_EQ(read_pixel(r.points, r.row), BLACK) << "row " << r.row;
    }
    for (int row : {20, 24, 27, 30}) EXPECT_EQ(read_pixel(16, row), CYAN) << "row " << row;
    EXPECT_EQ(read_pixel(16, 18), BLACK);
    EXPECT_TRUE(checks().empty());
}

// Records without a colour after records with one: the colour attribute reads the generic
// value again, not the stored field of the records (which the stream no longer feeds).
TEST_F(ImmediateGLTest, RecordsOfAnotherLayoutFeedOnlyTheirOwnAttributes) {
    auto target = make_target(SIZE, SIZE, false);
    const auto triangle = [](float x0, bool coloured) {
        std::vector<Vertex> records(3);
        const float corners[3][2] = {{x0, -1}, {x0 + 1, -1}, {x0, 1}};
        for (int i = 0; i < 3; ++i) {
            records[i].set_position(Vec4f(corners[i][0], corners[i][1], 0, 1));
            if (coloured)
                records[i].set_color(Vec4f(0, 1, 1, 1));
            else
                records[i].color = Vec4f(0, 1, 0, 1);  // present in memory, flagged absent
        }
        return records;
    };
    const GLint colour = program_->get_attribute_location("_color_a");
    ASSERT_GE(colour, 0);
    glVertexAttrib4f(static_cast<GLuint>(colour), 1, 0, 1, 1);
    const std::vector<Vertex> left = triangle(-1, true), right = triangle(0, false);
    program_->draw_vertices(left.data(), 3, 3, false);
    program_->draw_vertices(right.data(), 3, 3, false);
    EXPECT_EQ(read_pixel(4, 8), CYAN);
    EXPECT_EQ(read_pixel(20, 8), (Pixel{255, 0, 255, 255}));
    glVertexAttrib4f(static_cast<GLuint>(colour), 0, 0, 0, 1);
    EXPECT_TRUE(checks().empty());
}

// The demo's grid shape: lines with colour only, so only positions and colours are fed.
class MeshGLTest : public ImmediateGLTest {
protected:
    // Four vertical lines at x = -0.75, -0.25, 0.25, 0.75 (pixel columns 4, 12, 20, 28), each
    // in its own colour, spanning the target from bottom to top.
    static std::unique_ptr<ObjectRaw> make_lines() {
        auto lines = std::make_unique<ObjectRaw>(8, 4, 2, false);
        const Vec4f colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            const float x = -0.75f + 0.5f * i + 1.0f / SIZE;
            for (float y : {-1.0f, 1.0f}) {
                Vertex v;
                v.set_position(Vec4f(x, y, 0, 1));
                v.set_color(colors[i]);
                lines->add_vertex(v);
            }
            lines->add_index(2 * i);
            lines->add_index(2 * i + 1);
        }
        return lines;
    }
    static Pixel column_color(int i) {
        const Pixel colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
        return colors[i];
    }
    static GLint stored_size(BufferObject& buffer) {
        buffer.bind(true);
        GLint size = -1;
        glGetBufferParameteriv(buffer.target, GL_BUFFER_SIZE, &size);
        buffer.bind(false);
        return size;
    }
};

TEST_F(MeshGLTest, GridLikeObjectUploadsAndDrawsLinesWithTheirColours) {
    ObjectRaw grid(44, 22, 2, false);
    Mesh& grid_mesh = *grid.meshes.at("[RawMesh]");
    EXPECT_EQ(grid.vertices.capacity(), 44u);
    EXPECT_EQ(grid_mesh.indices.capacity(), 44u);
    EXPECT_EQ(grid_mesh.primitive_mode, static_cast<GLenum>(GL_LINES));
    ASSERT_EQ(grid.materials.size(), 1u);
    EXPECT_EQ(grid.materials.at("[RawMaterial]")->name, "[SphereMaterial]");

    auto lines = make_lines();
    lines->update_object_vbos();
    lines->update_mesh_vbos();
    EXPECT_EQ(stored_size(*lines->vertex_buffer), 8 * 84);
    EXPECT_EQ(stored_size(*lines->meshes.at("[RawMesh]")->index_buffer), 8 * 4);

    auto target = make_target(SIZE, SIZE, false);
    lines->draw(1, false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read_pixel(4 + 8 * i, 5), column_color(i)) << i;
        EXPECT_EQ(read_pixel(4 + 8 * i, 26), column_color(i)) << i;
        EXPECT_EQ(read_pixel(8 * i, 16), BLACK) << i;  // between the lines
    }
    EXPECT_TRUE(checks().empty());
}

TEST_F(MeshGLTest, ProgramWithoutColourAttributeDrawsPositionsOnly) {
    ShaderProgram* nop = Orvel::Shading::get_program_nop(gl_context());
    ASSERT_NE(nop, nullptr);
    ASSERT_FALSE(nop->has_attribute("_color_a"));
    CheckRecorder::clear();  // building it reports the driver's empty logs
    ShaderProgram::use(nop);
    const Mat4x4f I(MatrixInit::Identity);
    nop->set_matrices(I, I, I);

    auto lines = make_lines();
    lines->update_object_vbos();
    lines->update_mesh_vbos();
    auto target = make_target(SIZE, SIZE, true);
    lines->draw(1, false);
    // The nop program writes depth only: the lines show in the depth buffer at z = 0.
    EXPECT_FLOAT_EQ(Orvel::Matrices::read_depth(4, 16), 0.5f);
    EXPECT_FLOAT_EQ(Orvel::Matrices::read_depth(8, 16), 1.0f);
    EXPECT_TRUE(checks().empty()) << ::testing::PrintToString(checks());
}

TEST_F(MeshGLTest, InstancedDrawDrawsEveryInstance) {
    auto lines = make_lines();
    for (Vertex& v : lines->vertices) v.set_color(Vec4f(0.25f, 0, 0, 1));
    lines->update_object_vbos();
    lines->update_mesh_vbos();
    // Additive blending turns the number of instances into the red level.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    for (int instances : {1, 2, 3}) {
        auto target = make_target(SIZE, SIZE, false);
        lines->draw(instances, false);
        EXPECT_NEAR(read_pixel(4, 16)[0], 64 * instances, 1) << instances;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    EXPECT_TRUE(checks().empty());
}

TEST_F(MeshGLTest, AdjacencyDrawsTheAdjacencyListWithItsPrimitive) {
    auto lines = make_lines();
    Mesh& mesh = *lines->meshes.at("[RawMesh]");
    // One GL_LINES_ADJACENCY primitive: (0, 2, 4, 6) draws the line from vertex 2 to vertex 4,
    // which crosses the bottom of the target diagonally, seen without a geometry stage.
    mesh.adjacency_indices = {0, 2, 5, 6};
    mesh.adjacency_index_buffer->set_data(4 * 4, mesh.adjacency_indices.data());
    lines->update_object_vbos();
    lines->update_mesh_vbos();
    auto target = make_target(SIZE, SIZE, false);
    lines->draw(1, true);
    // Vertex 2 is (-0.25, -1), vertex 5 is (0.25, 1): the diagonal passes the centre.
    EXPECT_NE(read_pixel(16, 16), BLACK);
    EXPECT_EQ(read_pixel(4, 16), BLACK);  // the plain index list was not drawn
    EXPECT_TRUE(checks().empty());

    // A primitive without an adjacency form draws nothing.
    target = make_target(SIZE, SIZE, false);
    mesh.primitive_mode = GL_TRIANGLE_FAN;
    lines->draw(1, true);
    EXPECT_EQ(read_pixel(16, 16), BLACK);
    EXPECT_EQ(checks(), std::vector<std::string>{"Cannot draw adjacency information for a mesh of type 0x0006!"});
}

TEST_F(MeshGLTest, DrawsThatCannotProceedDrawNothing) {
    struct Case {
        const char* name;
        bool upload_vertices, upload_indices, with_program, with_indices, adjacency;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"no program", true, true, false, true, false, {"Cannot draw a mesh without a current shader program!"}},
        {"no indices", true, false, true, false, false, {"Cannot draw a mesh that contains no indices!"}},
        {"no adjacency list", true, true, true, true, true,
         {"Cannot draw adjacency information; the mesh has no adjacency indices!"}},
        {"indices not uploaded", true, false, true, true, false, {"Invalid index IBO; IBO was not updated."}},
        {"vertices not uploaded", false, true, true, true, false, {"Invalid vertex VBO; VBO was not updated."}},
    };
    for (const Case& c : cases) {
        auto lines = make_lines();
        if (!c.with_indices) lines->meshes.at("[RawMesh]")->indices.clear();
        if (c.upload_vertices) lines->update_object_vbos();
        if (c.upload_indices) lines->update_mesh_vbos();
        ShaderProgram::use(c.with_program ? program_.get() : nullptr);
        auto target = make_target(SIZE, SIZE, false);
        CheckRecorder::clear();
        lines->draw(1, c.adjacency);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(read_pixel(4 + 8 * i, 16), BLACK) << c.name << ' ' << i;
        EXPECT_EQ(checks(), c.reports) << c.name;
    }
}

}  // namespace
