// Framebuffer objects, binding states, resolve and copy, read back from GL.
#include "orvel_gl_fixture.hpp"
#include "platform/native_window.hpp"

namespace {

using namespace Orvel::FBO;
using Orvel::Shading::ShaderProgram;

// The GL bindings as GL reports them, to compare with what the library records.
struct GLBindings {
    GLint draw_framebuffer, read_framebuffer, draw_buffer0, draw_buffer1, read_buffer;
    bool operator==(const GLBindings& o) const {
        return draw_framebuffer == o.draw_framebuffer && read_framebuffer == o.read_framebuffer &&
               draw_buffer0 == o.draw_buffer0 && draw_buffer1 == o.draw_buffer1 && read_buffer == o.read_buffer;
    }
};

std::ostream& operator<<(std::ostream& out, const GLBindings& b) {
    return out << std::hex << "draw " << b.draw_framebuffer << " [" << b.draw_buffer0 << ", " << b.draw_buffer1
               << "] read " << b.read_framebuffer << " [" << b.read_buffer << "]";
}

class FramebufferGLTest : public OrvelGLTest {
protected:
    static GLBindings gl_bindings() {
        return {get_integer(GL_DRAW_FRAMEBUFFER_BINDING), get_integer(GL_READ_FRAMEBUFFER_BINDING),
                get_integer(GL_DRAW_BUFFER0), get_integer(GL_DRAW_BUFFER1), get_integer(GL_READ_BUFFER)};
    }
    static GLint renderbuffer_parameter(const AttachmentBase* attachment, GLenum name) {
        const auto* renderbuffer = dynamic_cast<const AttachmentRenderbufferBase*>(attachment);
        if (renderbuffer == nullptr) return -1;
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer->renderbuffer);
        GLint value = -1;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return value;
    }
    // The renderbuffer GL has at `point` of `fbo`, or -1.
    static GLint attached_name(const FBOBase& fbo, GLenum point) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebuffer);
        GLint name = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        restore_framebuffer_bindings();
        return name;
    }
};

TEST_F(FramebufferGLTest, ThirtyTwoSampleRequestIsCappedByTheDriverAndComplete) {
    FBO2D fbo(Vec2i(640, 480), 32);
    ASSERT_NE(fbo.resolve_twin, nullptr);
    EXPECT_EQ(fbo.resolve_twin->samples, 1);
    EXPECT_EQ(fbo.resolve_twin->size, Vec3i(640, 480, -1));
    EXPECT_EQ(fbo.size, Vec3i(640, 480, -1));

    EXPECT_TRUE(fbo.attach_color_renderbuffer(8, 1));
    EXPECT_TRUE(fbo.attach_depth_renderbuffer(32));
    EXPECT_TRUE(fbo.is_complete());
    EXPECT_EQ(fbo.samples, 32);  // the object keeps what it asked for

    const GLint max_samples = get_integer(GL_MAX_SAMPLES);
    AttachmentBase* own = fbo.attachments.at(1).get();
    AttachmentBase* twin = fbo.get_color_attachment(1);
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(twin, own);  // a multisampled object answers with its twin's attachment
    EXPECT_EQ(renderbuffer_parameter(own, GL_RENDERBUFFER_SAMPLES), std::min(32, max_samples));
    EXPECT_EQ(renderbuffer_parameter(own, GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(renderbuffer_parameter(fbo.attachments.at(-1).get(), GL_RENDERBUFFER_SAMPLES),
              std::min(32, max_samples));
    EXPECT_EQ(renderbuffer_parameter(twin, GL_RENDERBUFFER_SAMPLES), 0);
    EXPECT_EQ(renderbuffer_parameter(twin, GL_RENDERBUFFER_WIDTH), 640);
    EXPECT_EQ(attached_name(fbo, GL_COLOR_ATTACHMENT1),
              static_cast<GLint>(static_cast<AttachmentRenderbufferBase*>(own)->renderbuffer));
    EXPECT_EQ(attached_name(*fbo.resolve_twin, GL_COLOR_ATTACHMENT1),
              static_cast<GLint>(static_cast<AttachmentRenderbufferBase*>(twin)->renderbuffer));
    EXPECT_EQ(own->attachment_point, static_cast<GLenum>(GL_COLOR_ATTACHMENT1));
    EXPECT_EQ(fbo.attachments.at(-1)->buffer, static_cast<GLenum>(GL_NONE));
    EXPECT_EQ(fbo.get_color_attachment(0), nullptr);
    EXPECT_TRUE(checks().empty());
    EXPECT_EQ(fbo.get_color_attachment(-1), nullptr);  // the depth key is no colour attachment
    EXPECT_EQ(checks(), std::vector<std::string>{"Color attachment target index must be nonnegative!"});
    CheckRecorder::clear();
    // Attaching left the bindings where the library records them.
    EXPECT_EQ(gl_bindings().draw_framebuffer, 0);
    EXPECT_TRUE(checks().empty());
}

TEST_F(FramebufferGLTest, BindingsSelectAttachmentsInIndexOrderAndStackRestores) {
    FBO2D a(Vec2i(16, 16), 1);
    a.attach_color_renderbuffer(8, 2);
    a.attach_color_renderbuffer(8, 0);
    a.attach_depth_renderbuffer(24);
    FBO2D b(Vec2i(16, 16), 1);
    b.attach_color_renderbuffer(8, 1);
    const GLint fa = static_cast<GLint>(a.framebuffer), fb = static_cast<GLint>(b.framebuffer);

    bind_write_all(&a);
    EXPECT_EQ(gl_bindings(), (GLBindings{fa, 0, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT2, GL_BACK}));
    EXPECT_EQ(write_binding.buffers, (std::vector<GLenum>{GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT2}));

    const int only_two[] = {2};
    bind_write(&a, only_two, 1);
    EXPECT_EQ(gl_bindings(), (GLBindings{fa, 0, GL_COLOR_ATTACHMENT2, GL_NONE, GL_BACK}));

    push_write();
    bind_write_all(&b);  // colour only at index 1
    EXPECT_EQ(gl_bindings(), (GLBindings{fb, 0, GL_COLOR_ATTACHMENT1, GL_NONE, GL_BACK}));
    push_write();
    bind_write(&a);
    EXPECT_EQ(gl_bindings(), (GLBindings{fa, 0, GL_NONE, GL_NONE, GL_BACK}));
    pop_write();
    EXPECT_EQ(gl_bindings(), (GLBindings{fb, 0, GL_COLOR_ATTACHMENT1, GL_NONE, GL_BACK}));
    pop_write();
    EXPECT_EQ(gl_bindings(), (GLBindings{fa, 0, GL_COLOR_ATTACHMENT2, GL_NONE, GL_BACK}));
    EXPECT_EQ(write_binding.framebuffer, &a);
    EXPECT_TRUE(write_stack.empty());

    bind_read(&b, 1);
    EXPECT_EQ(gl_bindings().read_framebuffer, fb);
    EXPECT_EQ(gl_bindings().read_buffer, GL_COLOR_ATTACHMENT1);
    bind_read(&b);
    EXPECT_EQ(gl_bindings().read_buffer, GL_NONE);

    push_write();
    bind_write(nullptr);
    EXPECT_EQ(gl_bindings(), (GLBindings{0, fb, GL_BACK, GL_NONE, GL_NONE}));
    pop_write();
    EXPECT_EQ(gl_bindings().draw_framebuffer, fa);
    EXPECT_TRUE(checks().empty());
}

TEST_F(FramebufferGLTest, RequestsWithoutTheirObjectsReportAndChangeNothing) {
    FBO2D single(Vec2i(16, 16), 1);
    single.attach_color_renderbuffer(8, 0);
    FBO2D multi(Vec2i(16, 16), 4);
    multi.attach_color_renderbuffer(8, 0);
    bind_write_all(&single);
    bind_read(&single, 0);

    const int missing[] = {0, 7};
    const int negative[] = {-1};
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"pop of an empty stack", [] { pop_write(); }, {"Cannot pop FBO write stack; underflow!"}},
        {"bind_write of null with indices", [&] { bind_write(nullptr, missing, 1); },
         {"Use the single-argument overload to choose the default framebuffer."}},
        {"bind_write with a missing index", [&] { bind_write(&single, missing, 2); },
         {"Color index 7 does not exist in FBO!"}},
        {"bind_write with a negative index", [&] { bind_write(&single, negative, 1); },
         {"Color index -1 does not exist in FBO!", "Color attachment target index must be nonnegative!"}},
        {"bind_read of null with an index", [] { bind_read(nullptr, 0); },
         {"Use the single-argument overload to choose the default framebuffer."}},
        {"bind_read with a missing index", [&] { bind_read(&multi, 3); }, {"No color attachment exists for index 3!"}},
        {"bind_read with a negative index", [&] { bind_read(&multi, -2); },
         {"Color index must be nonnegative!  Use the single-argument overload if no colorbuffers are needed."}},
        {"resolve without a twin", [&] { single.resolve(0); },
         {"Cannot resolve a framebuffer object without a resolve twin!"}},
        {"colour attachment at an occupied index", [&] { single.attach_color_renderbuffer(8, 0); },
         {"A color attachment has already been attached to index 0!"}},
    };
    for (const Case& c : cases) {
        const GLBindings before = gl_bindings();
        const BindingState write_before = write_binding, read_before = read_binding;
        CheckRecorder::clear();
        c.call();
        EXPECT_EQ(checks(), c.reports) << c.name;
        EXPECT_EQ(gl_bindings(), before) << c.name;
        EXPECT_EQ(write_binding.framebuffer, write_before.framebuffer) << c.name;
        EXPECT_EQ(write_binding.buffers, write_before.buffers) << c.name;
        EXPECT_EQ(read_binding.framebuffer, read_before.framebuffer) << c.name;
        EXPECT_EQ(read_binding.buffers, read_before.buffers) << c.name;
    }
}

TEST_F(FramebufferGLTest, DestroyingABoundObjectLeavesNoDanglingBinding) {
    auto doomed = std::make_unique<FBO2D>(Vec2i(16, 16), 4);
    doomed->attach_color_renderbuffer(8, 0);
    bind_write_all(doomed.get());
    push_write();
    bind_read(doomed.get(), 0);
    doomed.reset();
    EXPECT_EQ(write_binding.framebuffer, nullptr);
    EXPECT_EQ(read_binding.framebuffer, nullptr);
    EXPECT_EQ(gl_bindings(), (GLBindings{0, 0, GL_BACK, GL_NONE, GL_BACK}));
    pop_write();  // the saved state named the object: it now restores the window
    EXPECT_EQ(write_binding.framebuffer, nullptr);
    EXPECT_EQ(gl_bindings().draw_framebuffer, 0);
}

TEST_F(FramebufferGLTest, CopyReportsMismatchedRectanglesAndBadFilters) {
    FBO2D big(Vec2i(64, 48), 1);
    big.attach_color_renderbuffer(8, 0);
    FBO2D small(Vec2i(16, 16), 1);
    small.attach_color_renderbuffer(8, 0);
    bind_read(&big, 0);
    bind_write_all(&small);
    copy_framebuffer(GL_COLOR_BUFFER_BIT, 3);
    EXPECT_EQ(checks(), (std::vector<std::string>{"Absolute value of dimensions do not match (got read (64,48) write "
                                                  "(16,16))!",
                                                  "Invalid framebuffer copy filter!"}));
}

TEST_F(FramebufferGLTest, ColourOnlyObjectResolvesItsColour) {
    // Without a depth attachment the resolve asks for depth and stencil too; GL ignores
    // buffers the framebuffers lack.
    FBO2D fbo(Vec2i(16, 16), 4);
    ASSERT_TRUE(fbo.attach_color_renderbuffer(8, 0));
    bind_write_all(&fbo);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo.resolve(0);
    bind_read(fbo.resolve_twin.get(), 0);
    EXPECT_EQ(read_pixel(8, 8), (Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(checks().empty());
}

// Draws into a 4-sample object, resolves it and copies it to a window, as the demo does.
class ResolveGLTest : public FramebufferGLTest {
protected:
    static constexpr int WIDTH = 64, HEIGHT = 48;

    void SetUp() override {
        FramebufferGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        program_ = make_color_program();
        fbo_ = std::make_unique<FBO2D>(Vec2i(WIDTH, HEIGHT), 32);
        ASSERT_TRUE(fbo_->attach_color_renderbuffer(8, 1));
        ASSERT_TRUE(fbo_->attach_depth_renderbuffer(32));
    }
    void TearDown() override {
        fbo_.reset();
        program_.reset();
        FramebufferGLTest::TearDown();
    }

    // Clears the object and fills its left half (x < 0 in clip space) with green at depth
    // 0.25 (z = -0.5).
    void draw_left_half() {
        const int indices[] = {1};
        bind_write(fbo_.get(), indices, 1);
        Orvel::Matrices::Projection3D(Vec4i(0, 0, WIDTH, HEIGHT), 45.0f, 0.1f, 100.0f).set_viewport();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ShaderProgram::use(program_.get());
        const Mat4x4f I(MatrixInit::Identity);
        program_->set_matrices(I, I, I);
        using namespace Orvel::Objects;
        color(0, 1, 0, 1);
        begin(4, false);
        vertex(-1, -1, -0.5f, 1);
        vertex(0, -1, -0.5f, 1);
        vertex(0, 1, -0.5f, 1);
        vertex(-1, 1, -0.5f, 1);
        end();
        color(1, 1, 1, 1);
    }

    std::unique_ptr<ShaderProgram> program_;
    std::unique_ptr<FBO2D> fbo_;
};

TEST_F(ResolveGLTest, ResolveCopiesColourAndDepthIntoTheTwinAndEndsOnTheWindow) {
    draw_left_half();
    bind_read(nullptr);
    fbo_->resolve(1);
    EXPECT_EQ(gl_bindings(), (GLBindings{0, 0, GL_BACK, GL_NONE, GL_BACK}));
    EXPECT_EQ(write_binding.framebuffer, nullptr);
    EXPECT_EQ(write_binding.buffers, std::vector<GLenum>{GL_BACK});
    EXPECT_EQ(read_binding.buffers, std::vector<GLenum>{GL_BACK});

    bind_read(fbo_->resolve_twin.get(), 1);
    const Pixel GREEN{0, 255, 0, 255}, BLACK{0, 0, 0, 255};
    EXPECT_EQ(read_pixel(8, 24), GREEN);
    EXPECT_EQ(read_pixel(WIDTH - 8, 24), BLACK);
    // Cleared depth reads back as 1, drawn depth as the window depth of z = -0.5.
    EXPECT_FLOAT_EQ(Orvel::Matrices::read_depth(WIDTH - 8, 24), 1.0f);
    EXPECT_NEAR(Orvel::Matrices::read_depth(8.2f, 23.6f), 0.25f, 1e-6f);
    EXPECT_TRUE(checks().empty());
}

TEST_F(ResolveGLTest, ResolvedColourCopiedToAWindow) {
    Sarn::NativeWindow window(Sarn::Flags::STYLE_BORDER, Sarn::Flags::BUTTON_NONE, nullptr, Sarn::Point{0, 0},
                              Sarn::Extent{WIDTH, HEIGHT});
    gl_context()->make_current(&window);
    draw_left_half();
    bind_write(nullptr);
    fbo_->resolve(1);
    bind_read(fbo_.get(), 1);
    Orvel::Matrices::Projection3D(Vec4i(0, 0, WIDTH, HEIGHT), 45.0f, 0.1f, 100.0f).set_viewport();
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    copy_framebuffer(GL_COLOR_BUFFER_BIT, FILTER_NEAREST);
    bind_read(nullptr);
    EXPECT_EQ(read_pixel(8, 24), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(read_pixel(WIDTH - 8, 24), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(read_pixel(WIDTH - 1, HEIGHT - 1), (Pixel{0, 0, 0, 255}));  // the whole window was covered
    EXPECT_TRUE(checks().empty());
    gl_context()->make_current(static_cast<Sarn::NativeWindow*>(nullptr));
}

TEST_F(ResolveGLTest, CopyAroundAHoleLeavesTheHoleAsItWas) {
    Sarn::NativeWindow window(Sarn::Flags::STYLE_BORDER, Sarn::Flags::BUTTON_NONE, nullptr, Sarn::Point{0, 0},
                              Sarn::Extent{WIDTH, HEIGHT});
    gl_context()->make_current(&window);
    draw_left_half();
    bind_write(nullptr);
    bind_read(fbo_.get(), 1);
    Orvel::Matrices::Projection3D(Vec4i(0, 0, WIDTH, HEIGHT), 45.0f, 0.1f, 100.0f).set_viewport();
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const Vec4i hole{4, 10, 20, 16};  // inside the green half, rows from the bottom
    copy_framebuffer_around(hole, GL_COLOR_BUFFER_BIT, FILTER_NEAREST);
    bind_read(nullptr);
    const Pixel MAGENTA{255, 0, 255, 255}, GREEN{0, 255, 0, 255}, BLACK{0, 0, 0, 255};
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const bool in_hole = x >= 4 && x < 24 && y >= 10 && y < 26;
            EXPECT_EQ(read_pixel(x, y), in_hole ? MAGENTA : x < WIDTH / 2 ? GREEN : BLACK) << x << ',' << y;
        }
    EXPECT_TRUE(checks().empty());
    gl_context()->make_current(static_cast<Sarn::NativeWindow*>(nullptr));
}

}  // namespace
