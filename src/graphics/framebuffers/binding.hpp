#pragma once

#include <GL/glew.h>

namespace Orvel::FBO {

class FBOBase;

// Draw into `framebuffer` with no draw buffer selected, or, for null, into the window's
// back buffer.
void bind_write(FBOBase* framebuffer);
// Draw into the listed colour attachments, in list order. A null framebuffer, a negative
// count or an index without an attachment is reported and changes nothing.
void bind_write(FBOBase* framebuffer, const int* color_indices, int count);
// Draw into every colour attachment, in ascending index order.
void bind_write_all(FBOBase* framebuffer);

// Read from `framebuffer` with no read buffer selected, or, for null, from the window's
// back buffer.
void bind_read(FBOBase* framebuffer);
// Read from one colour attachment. A null framebuffer or a missing attachment is reported
// and changes nothing.
void bind_read(FBOBase* framebuffer, int color_index);

// Saves the current write binding; pop_write rebinds the saved one. Popping an empty stack
// is reported and changes nothing.
void push_write();
void pop_write();

// Rebinds GL's draw and read framebuffers to what read_binding and write_binding record.
void restore_framebuffer_bindings();

}  // namespace Orvel::FBO
