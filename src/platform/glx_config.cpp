// Only <GL/glx.h> here: GLEW's glxew.h would turn the GLX 1.3 calls into pointers that stay
// null until glewInit, and no context exists yet when windows are created.
#include <GL/glx.h>

#include "platform/glx_config.hpp"
#include "platform/pixel_format.hpp"
#include "platform/x11_connection.hpp"


namespace Sarn::GLX {

void require_glx() {
    Display* dpy = X11::display();
    int error_base = 0, event_base = 0;
    if (!glXQueryExtension(dpy, &error_base, &event_base)) {
        X11::fatal("GLX: the X server of display \"%s\" has no GLX extension",
                   X11::display_name().c_str());
    }
    int major = 0, minor = 0;
    if (!glXQueryVersion(dpy, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        X11::fatal("GLX: display \"%s\" offers GLX %d.%d; version 1.3 or later is needed",
                   X11::display_name().c_str(), major, minor);
    }
}

namespace {

int attribute(Display* dpy, GLXFBConfig config, int name) {
    int value = 0;
    glXGetFBConfigAttrib(dpy, config, name, &value);
    return value;
}

PixelFormatTraits traits_of(Display* dpy, GLXFBConfig config) {
    PixelFormatTraits traits;
    traits.double_buffered = attribute(dpy, config, GLX_DOUBLEBUFFER) != 0;
    // A window needs both the drawable bit and an X visual to be created with.
    traits.window_capable = (attribute(dpy, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0 &&
                            attribute(dpy, config, GLX_VISUAL_ID) != 0;
    traits.rgba = (attribute(dpy, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0;
    traits.accelerated = attribute(dpy, config, GLX_CONFIG_CAVEAT) != GLX_SLOW_CONFIG;
    traits.red_bits = attribute(dpy, config, GLX_RED_SIZE);
    traits.green_bits = attribute(dpy, config, GLX_GREEN_SIZE);
    traits.blue_bits = attribute(dpy, config, GLX_BLUE_SIZE);
    traits.alpha_bits = attribute(dpy, config, GLX_ALPHA_SIZE);
    traits.depth_bits = attribute(dpy, config, GLX_DEPTH_SIZE);
    traits.stencil_bits = attribute(dpy, config, GLX_STENCIL_SIZE);
    return traits;
}

}  // namespace

FramebufferConfig choose_framebuffer_config() {
    require_glx();
    Display* dpy = X11::display();
    int count = 0;
    // glXGetFBConfigs keeps the server's order; glXChooseFBConfig would re-sort by its own rules.
    GLXFBConfig* configs = glXGetFBConfigs(dpy, X11::screen(), &count);
    if (configs == nullptr || count <= 0) {
        X11::fatal("GLX: display \"%s\" offers no framebuffer configurations",
                   X11::display_name().c_str());
    }
    const int chosen = choose_pixel_format(count, [&](int index) { return traits_of(dpy, configs[index]); });

    FramebufferConfig result;
    result.config = configs[chosen];
    XFree(configs);
    XVisualInfo* info = glXGetVisualFromFBConfig(dpy, static_cast<GLXFBConfig>(result.config));
    if (info == nullptr) {
        // Only reachable when no configuration qualified and the fallback has no visual.
        X11::fatal("GLX: display \"%s\" has no framebuffer configuration usable for a window",
                   X11::display_name().c_str());
    }
    result.visual = info->visual;
    result.depth = info->depth;
    XFree(info);
    return result;
}

}  // namespace Sarn::GLX
