// The drawing-buffer policy of the game's canvas, shared by the game's page
// (iron-idle-page.js) and the web benchmark's bare page, so that the two
// draw the same number of pixels the same way:
//
//   ironIdleCanvas.fit(canvas)   sizes the drawing buffer to the canvas's CSS
//                                size at the capped device pixel ratio, now and
//                                whenever the window resizes
//   ironIdleCanvas.antialias()   whether the WebGL context is multisampled
//
// The drawing buffer follows the canvas's CSS size at the device pixel
// ratio, up to MAX_PIXEL_RATIO; the browser scales the picture up to the
// screen's own pixels beyond it. Every pixel drawn costs its frame time (the
// 3D view's lighting is most of a frame's work), and past 1.5 buffer pixels a
// CSS pixel the extra sharpness is hard to see on a phone held at arm's
// length: a ratio-2 phone at 1.5 draws 56 % of its pixels, and its text and
// edges are still finer than on a ratio-1 screen. Multisampling is used below
// ANTIALIAS_BELOW_RATIO only: on a screen that dense the steps do not show,
// while it would draw every edge of many more pixels again.
"use strict";
(function () {
  const MAX_PIXEL_RATIO = 1.5;
  const ANTIALIAS_BELOW_RATIO = 2;
  const pixelRatio = () => Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
  function fitNow(canvas) {
    const ratio = pixelRatio();
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  }
  window.ironIdleCanvas = {
    fit(canvas) {
      window.addEventListener("resize", () => fitNow(canvas));
      fitNow(canvas);
    },
    antialias: () => (window.devicePixelRatio || 1) < ANTIALIAS_BELOW_RATIO,
  };
})();
