// Runs at the end of ikdemo.js, after the program's download has started: creates the page's
// WebGL 2 context now, while the program downloads and compiles, rather than when main() asks
// for it. In Chromium on a software renderer a context takes a few hundred milliseconds to
// create, and seconds while the GPU process is still starting. emscripten_webgl_create_context
// then takes this one (GL_PREINITIALIZED_CONTEXT). Canvas and attributes are those of
// browser_page.hpp and browser_context.cpp, whose comments say why; without a canvas (Node)
// nothing happens and the program creates its context itself.
if (typeof document !== 'undefined') {
  var sarnEarlyCanvas = document.querySelector('#canvas');
  if (sarnEarlyCanvas) {
    Module['preinitializedWebGLContext'] = sarnEarlyCanvas.getContext('webgl2', {
      alpha: true, antialias: false, depth: true, stencil: false, premultipliedAlpha: false,
      preserveDrawingBuffer: false, failIfMajorPerformanceCaveat: false,
    });
  }
}
