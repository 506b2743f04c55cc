// The page's "record" switch: opened with ?record, the game records the
// session (docs/recording.md) and the page shows a "Save recording" button
// in its top corner that downloads the session so far as
// iron-idle-session.rec, for a bug report; `ironIdle.recording()` gives the
// same text to tests and tools. Without the flag this does nothing.
"use strict";
(function () {
  if (!new URLSearchParams(location.search).has("record") || !window.ironIdle) return;
  const ironIdle = window.ironIdle;
  ironIdle.recording = () => Module.UTF8ToString(Module._iron_recording());
  const button = document.createElement("button");
  button.id = "save-recording";
  button.type = "button";
  button.textContent = "Save recording";
  button.hidden = true;
  Object.assign(button.style, {
    position: "fixed", top: "calc(env(safe-area-inset-top, 0px) + 6px)", left: "6px", zIndex: "2",
    font: "12px system-ui, sans-serif", padding: "4px 8px", borderRadius: "6px", border: "0",
    background: "#f5b83dcc", color: "#1b1f2a",
  });
  // The button takes its own touches: none of them reaches the game.
  for (const kind of ["touchstart", "touchend", "mousedown", "mouseup"])
    button.addEventListener(kind, (e) => e.stopPropagation());
  button.addEventListener("click", () => {
    const text = ironIdle.recording();
    if (!text) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.download = "iron-idle-session.rec";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });
  document.body.appendChild(button);
  ironIdle.ready.then(() => { button.hidden = false; }, () => {});
})();
