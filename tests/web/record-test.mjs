// The page's record switch: a session played on a phone with ?record, the
// recording downloaded through the page's "Save recording" button, and that
// file replayed headless by the program, which must reach the same state.
// The program is IRON_IDLE_PROGRAM, or build/release/iron-idle.
//
//   node --test --test-reporter=spec tests/web/record-test.mjs [SITE_DIR]   (default build/web/site)
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { outDir, phoneTest, root, setHidden, usePhones } from "./phone.mjs";

usePhones();

const program = process.env.IRON_IDLE_PROGRAM || join(root, "build/release/iron-idle");

function replay(file) {
  assert.ok(existsSync(program), `${program} is missing: build the program first (scripts/build.sh)`);
  return spawnSync(program, ["--headless", "--replay", file, "--assets", join(root, "assets")], { encoding: "utf8" });
}

// Taps the control if it is on screen; answers whether it was.
async function tapIfShown(phone, name) {
  if (!(await phone.page.evaluate((n) => ironIdle.controlCenter(n), name))) return false;
  await phone.tap(name);
  return true;
}

phoneTest("a session recorded on the page replays headless to the same state", { clock: true }, async (phone) => {
  phone.url += "&record";
  await phone.load();
  // The name through the phone's keyboard (the page's text box over the field).
  await phone.tap("NameInput");
  await phone.page.fill("#name-entry", "Kim");
  await phone.page.press("#name-entry", "Enter");
  await phone.step(2);
  await phone.tap("StartButton");
  await phone.play(1);
  for (let i = 0; i < 3; i++) {
    await phone.tap("LiftButton");
    await phone.play(1.5);
  }
  // An hour away: the page's wall clock moves while it is hidden.
  await setHidden(phone.page, true);
  await phone.step(10);
  await phone.page.clock.fastForward("01:00:00");
  await setHidden(phone.page, false);
  await phone.play(1);
  // The welcome ad of the return ends at its close control, the offline
  // earnings are claimed, the muscle sold.
  await tapIfShown(phone, "@close");
  await phone.play(1);
  await tapIfShown(phone, "OfflineClaimButton");
  await phone.play(1);
  await phone.tap("SellButton");
  await phone.play(2);
  const state = await phone.state();
  assert.ok(state.money > 0, `nothing was sold: ${JSON.stringify(state).slice(0, 300)}`);

  const [download] = await Promise.all([phone.page.waitForEvent("download"), phone.page.click("#save-recording")]);
  assert.equal(download.suggestedFilename(), "iron-idle-session.rec");
  mkdirSync(outDir, { recursive: true });
  const file = join(outDir, "page-session.rec");
  await download.saveAs(file);
  const text = readFileSync(file, "utf8");
  for (const line of ["source page", 'set-text NameInput "Kim"', "background", "foreground", 'state prefs.NAME "Kim"',
                      `state money ${JSON.stringify(state.money)}`])
    assert.ok(text.includes(line + "\n"), `the recording lacks "${line}"`);
  assert.match(text, /^remote-answer ok /m, "the page's remote configuration answer is not recorded");
  assert.match(text, /^clock \+3[0-9]{12}$/m, "the hour away is not a clock move");

  const same = replay(file);
  assert.equal(same.status, 0, same.stderr);
  assert.match(same.stdout, /the game ended in the recorded state/);

  // The same file with a lift taken out: the replay names where it parts.
  const lines = text.split("\n");
  const named = lines.findIndex((m) => m.startsWith("s NAME "));
  const press = lines.findIndex((l, i) => /^d( |$)/.test(l) && i > named);
  lines[press] = "# " + lines[press];
  const edited = join(outDir, "page-session-edited.rec");
  writeFileSync(edited, lines.join("\n"));
  const differs = replay(edited);
  assert.equal(differs.status, 1, differs.stderr);
  assert.match(differs.stderr, /the replay differs from the recording: .*page-session-edited\.rec:\d+: frame \d+: /);
});
