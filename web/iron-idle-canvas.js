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
// ratio, up to MAX_PIXEL_RATIO: beyond it a phone's pixels are too small to
// see one by one, and each one more costs its frame time. Multisampling is
// used below ANTIALIAS_BELOW_RATIO only: on a screen that dense the steps do
// not show, while it would draw every edge of four times the pixels twice
// over.
"use strict";
(function () {
  const MAX_PIXEL_RATIO = 2;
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
