// What the browser test and the load-time benchmark share: a static server
// for the built site and Debian's chromium, driven by playwright-core.
import { execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const SERVER = join(here, "../../scripts/web_server.py");

// Serves `dir` on a free port of localhost with the game's own server
// (scripts/web_server.py, as scripts/serve-web runs it); resolves to
// { url, close }.
export function serve(dir) {
  if (!existsSync(join(dir, "index.html")))
    throw new Error(`${dir} holds no built page (index.html): run scripts/build-web first`);
  const server = spawn("python3", [SERVER, "--directory", dir, "--port", "0", "--bind", "127.0.0.1"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    server.on("error", reject);
    server.on("exit", (code) => reject(new Error(`${SERVER} ended (${code}) before serving: ${out}`)));
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const port = /on port (\d+)/.exec(out)?.[1];
      if (!port) return;
      server.removeAllListeners("exit");
      resolve({
        url: `http://127.0.0.1:${port}/`,
        close: () => new Promise((done) => {
          if (server.exitCode !== null) return done();
          server.once("exit", () => done());
          server.kill();
        }),
      });
    });
  });
}

// Debian's chromium from PATH (never a downloaded browser), headless, with
// WebGL 2 drawn in software so it works without a GPU.
function chromiumOptions() {
  let executablePath;
  try {
    executablePath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("chromium is not on PATH: run scripts/setup.sh (it installs Debian's chromium)");
  }
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"];
  // Chromium's sandbox cannot start as root; only then is it turned off.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return { executablePath, headless: true, args };
}

export async function launchChromium() {
  return chromium.launch(chromiumOptions());
}

// A browser of its own with a profile kept in `userDataDir`, as a phone's
// browser is: unlike a new context (incognito), it can judge whether the
// page installs as an app. Resolves to its one context, with `contextOptions`.
export async function launchPersistentChromium(userDataDir, contextOptions) {
  return chromium.launchPersistentContext(userDataDir, { ...chromiumOptions(), ...contextOptions });
}

// A portrait phone: 390 x 844 CSS pixels at a device pixel ratio of 2, touch first.
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// A fresh game on a phone (PHONE by default) in the page's stepped mode,
// for pictures: `step(n)` runs n frames and draws the last, `tap(name)`
// touches a control's centre and runs the two frames that take it.
export async function openSteppedGame(browser, siteUrl, options = PHONE) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  await page.goto(siteUrl + "?step");
  await page.waitForFunction(() => window.ironIdle && (ironIdle.started || ironIdle.error));
  const error = await page.evaluate(() => ironIdle.error);
  if (error) throw new Error(`the page reported: ${error}`);
  const step = (n) => page.evaluate((k) => ironIdle.step(k, true), n);
  const tap = async (name) => {
    const at = await page.evaluate((n) => ironIdle.controlCenter(n), name);
    if (!at) throw new Error(`${name} is not on screen`);
    await page.touchscreen.tap(at.x, at.y);
    await step(2);
  };
  await step(1);
  return { context, page, step, tap };
}
