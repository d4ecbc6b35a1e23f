#pragma once

#include <GL/glew.h>

#include <vector>

namespace Orvel::FBO {

class FBOBase;

// What is bound for drawing or reading: a framebuffer object (null: the window's default
// framebuffer) and the draw buffers or read buffer last selected on it.
struct BindingState {
    FBOBase* framebuffer = nullptr;  // not owned
    std::vector<GLenum> buffers;
};

// The library's record of the current bindings and the saved write bindings. Reset by
// Orvel::init and Orvel::deinit (create_binding_states / destroy_binding_states).
extern BindingState read_binding;
extern BindingState write_binding;
extern std::vector<BindingState> write_stack;
extern std::vector<BindingState> read_stack;  // nothing pushes onto it yet

// Selects one draw buffer on the bound draw framebuffer. OpenGL ES (WebGL 2) has only the
// list form; the desktop keeps glDrawBuffer.
void draw_buffer(GLenum buffer);

void create_binding_states();
void destroy_binding_states();

// Moves every state that names `framebuffer` to the default framebuffer; rebinds GL's
// default framebuffer where the current draw or read binding named it.
void forget_framebuffer(const FBOBase* framebuffer);

}  // namespace Orvel::FBO
