// The page's side of the browser platform layer: listeners on the canvas that pass the
// pointer, wheel, keys and the canvas's size to the functions of browser_messages.cpp.
mergeInto(LibraryManager.library, {
  sarn_browser_listen: function (selectorPointer) {
    var canvas = document.querySelector(UTF8ToString(selectorPointer));
    if (!canvas) throw new Error('no canvas ' + UTF8ToString(selectorPointer));
    // Canvas pixels are device pixels: the drawing buffer follows the element's size times the
    // device pixel ratio, so the picture stays sharp on any screen and at any zoom.
    var lastWidth = 0, lastHeight = 0;
    function fit(deviceWidth, deviceHeight) {
      var width = Math.max(1, Math.round(deviceWidth)), height = Math.max(1, Math.round(deviceHeight));
      if (width === lastWidth && height === lastHeight) return;
      lastWidth = width; lastHeight = height;
      canvas.width = width; canvas.height = height;
      _sarn_browser_size(width, height);
    }
    function fitFromLayout() {
      var rect = canvas.getBoundingClientRect();
      fit(rect.width * window.devicePixelRatio, rect.height * window.devicePixelRatio);
    }
    if (typeof ResizeObserver !== 'undefined') {
      var observer = new ResizeObserver(function (entries) {
        // The device-pixel box is exact where the ratio is fractional; an emulated ratio
        // (DevTools) leaves it at the layout size, so it is trusted only when it agrees.
        var entry = entries[entries.length - 1];
        var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        var rect = canvas.getBoundingClientRect();
        if (box && Math.abs(box.inlineSize - rect.width * window.devicePixelRatio) <= 1) fit(box.inlineSize, box.blockSize);
        else fitFromLayout();
      });
      // The device-pixel box also changes with the pixel ratio alone (browser zoom, another
      // screen); browsers without it watch the layout box.
      try {
        observer.observe(canvas, { box: 'device-pixel-content-box' });
      } catch (e) {
        observer.observe(canvas);
      }
    }
    window.addEventListener('resize', fitFromLayout);
    // A new pixel ratio with the same layout size (zoom, another screen, DevTools' emulation)
    // resizes nothing and not every browser reports it as an event: checked every frame.
    var lastRatio = window.devicePixelRatio;
    (function watchRatio() {
      if (window.devicePixelRatio !== lastRatio) {
        lastRatio = window.devicePixelRatio;
        fitFromLayout();
      }
      window.requestAnimationFrame(watchRatio);
    })();
    fitFromLayout();

    function position(e) {
      var rect = canvas.getBoundingClientRect();
      return [Math.round((e.clientX - rect.left) * canvas.width / Math.max(rect.width, 1)),
              Math.round((e.clientY - rect.top) * canvas.height / Math.max(rect.height, 1))];
    }
    canvas.addEventListener('pointerdown', function (e) {
      var p = position(e);
      if (e.pointerType === 'touch') _sarn_browser_touch(0, e.pointerId, p[0], p[1]);
      else _sarn_browser_button(e.button, 1, p[0], p[1]);
      canvas.setPointerCapture(e.pointerId);
      canvas.focus();
      e.preventDefault();
    });
    canvas.addEventListener('pointermove', function (e) {
      var p = position(e);
      if (e.pointerType === 'touch') _sarn_browser_touch(1, e.pointerId, p[0], p[1]);
      else _sarn_browser_move(p[0], p[1]);
    });
    function lift(e) {
      var p = position(e);
      if (e.pointerType === 'touch') _sarn_browser_touch(2, e.pointerId, p[0], p[1]);
      else _sarn_browser_button(e.button, 0, p[0], p[1]);
    }
    canvas.addEventListener('pointerup', lift);
    canvas.addEventListener('pointercancel', function (e) {
      var p = position(e);
      if (e.pointerType === 'touch') _sarn_browser_touch(2, e.pointerId, p[0], p[1]);
    });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // Touch gestures are the demo's, not the page's (no scrolling or zooming the page).
    canvas.style.touchAction = 'none';
    canvas.addEventListener('wheel', function (e) {
      if (e.deltaY !== 0) _sarn_browser_wheel(e.deltaY < 0 ? 1 : -1);
      e.preventDefault();
    }, { passive: false });

    // Keys typed into the page's own controls are theirs.
    function forKeys(e) {
      var t = e.target;
      return !(t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA'));
    }
    window.addEventListener('keydown', function (e) {
      if (!forKeys(e)) return;
      _sarn_browser_key(1, e.keyCode);
      if (e.key && e.key.length === 1) _sarn_browser_character(e.key.codePointAt(0));
    });
    window.addEventListener('keyup', function (e) {
      if (forKeys(e)) _sarn_browser_key(0, e.keyCode);
    });
    window.addEventListener('focus', function () { _sarn_browser_focus(1); });
    window.addEventListener('blur', function () { _sarn_browser_focus(0); });
  },
});
