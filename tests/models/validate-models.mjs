// Every .glb under the given folder passes the Khronos glTF validator with
// no errors. Prints each file's counts and, for a file with errors, its
// messages; exits 1 when any file has an error or when no file is found.
//   node tests/models/validate-models.mjs assets/models
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';

// Exit status 77 tells ctest the case was skipped: the validator comes from
// npm (package-lock.json), which a fresh clone has not installed yet.
const SKIPPED = 77;
let validator;
try {
  validator = (await import('gltf-validator')).default;
} catch (e) {
  if (e?.code !== 'ERR_MODULE_NOT_FOUND') throw e;
  console.log("SKIPPED: the Khronos glTF validator (npm's gltf-validator) is not installed: run `npm ci` in the repository folder (scripts/setup.sh does it)");
  process.exit(SKIPPED);
}

const root = process.argv[2];
if (!root) {
  console.error('usage: validate-models.mjs FOLDER');
  process.exit(2);
}

function glbFiles(dir) {
  const out = [];
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...glbFiles(path));
    else if (name.endsWith('.glb')) out.push(path);
  }
  return out;
}

const files = glbFiles(root);
if (files.length === 0) {
  console.error(`${root}: no .glb files`);
  process.exit(1);
}
let failed = 0;
for (const file of files) {
  const report = await validator.validateBytes(new Uint8Array(readFileSync(file)), {
    uri: file,
    maxIssues: 50,
  });
  const { numErrors, numWarnings } = report.issues;
  console.log(`${relative(root, file)}: ${numErrors} errors, ${numWarnings} warnings`);
  if (numErrors > 0) {
    failed += 1;
    for (const m of report.issues.messages.filter((m) => m.severity === 0))
      console.log(`  ${m.code} at ${m.pointer}: ${m.message}`);
  }
}
if (failed > 0) {
  console.error(`${failed} of ${files.length} models have validation errors`);
  process.exit(1);
}
