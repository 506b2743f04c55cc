// Finishes a built site folder (scripts/build-web): names the build by the
// content hash of its files, stamps that and each file's hash into the
// service worker and into build-info.js (the sizes the loading screen
// counts), and writes a .gz and a .br copy beside every file that
// compresses (not the pictures or sounds) for the server to send to
// browsers that take them.
//
//   node scripts/stamp-web-build.mjs SITE_DIR
//
// Run again on a changed folder, it gives the new build its own name.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join, relative, sep } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const site = process.argv[2];
if (!site) {
  console.error("usage: node scripts/stamp-web-build.mjs SITE_DIR");
  process.exit(2);
}
const COMPRESSED = /\.(gz|br)$/;
// Already compressed: a .gz or .br copy would only be larger.
const INCOMPRESSIBLE = /\.(png|ogg|jpg|webp)$/;
// Written here, so not part of what the hash names.
const STAMPED = new Set(["sw.js", "build-info.js"]);

function listFiles(dir) {
  return readdirSync(dir).flatMap((entry) => {
    const path = join(dir, entry);
    return statSync(path).isDirectory() ? listFiles(path) : [path];
  });
}

for (const path of listFiles(site)) if (COMPRESSED.test(path)) rmSync(path);
const names = listFiles(site).map((p) => relative(site, p).split(sep).join("/")).filter((n) => !STAMPED.has(n)).sort();
const hashes = {};
const sizes = {};
const whole = createHash("sha256");
for (const name of names) {
  const bytes = readFileSync(join(site, name));
  hashes[name] = createHash("sha256").update(bytes).digest("hex");
  sizes[name] = bytes.length;
  whole.update(name).update("\0").update(hashes[name]).update("\0");
}
const worker = readFileSync(join(site, "sw.js"), "utf8");
if (!worker.includes('"__BUILD__"') || !worker.includes('"__FILES__"'))
  throw new Error(`${join(site, "sw.js")} is not the service worker template (it was stamped already?)`);
const build = whole.update(worker).digest("hex").slice(0, 16);

writeFileSync(join(site, "build-info.js"),
              `// Written by scripts/stamp-web-build.mjs: this build's name and its files' sizes.\n` +
              `window.ironBuild = ${JSON.stringify({ build, sizes })};\n`);
const bytes = readFileSync(join(site, "build-info.js"));
hashes["build-info.js"] = createHash("sha256").update(bytes).digest("hex");
writeFileSync(join(site, "sw.js"),
              worker.replace('"__BUILD__"', JSON.stringify(build)).replace('"__FILES__"', JSON.stringify(hashes, null, 1)));

for (const path of listFiles(site)) {
  if (INCOMPRESSIBLE.test(path)) continue;
  const raw = readFileSync(path);
  writeFileSync(path + ".gz", gzipSync(raw, { level: 9 }));
  writeFileSync(path + ".br", brotliCompressSync(raw, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
  }));
}
console.log(build);
