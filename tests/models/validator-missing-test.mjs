// Where the glTF validator is not installed (a fresh clone before `npm ci`),
// validate-models.mjs skips with one line that says to run `npm ci`, and
// exits with ctest's skip status instead of failing. The script runs from a
// copy in a folder of its own, where no node_modules can be found; the folder
// goes again.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'iron-idle-no-validator-'));
try {
  copyFileSync(join(here, 'validate-models.mjs'), join(dir, 'validate-models.mjs'));
  const run = spawnSync(process.execPath, [join(dir, 'validate-models.mjs'), join(here, '..', '..', 'assets', 'models')], {
    encoding: 'utf8',
  });
  const lines = (run.stdout + run.stderr).trim().split('\n');
  assert.equal(run.status, 77, run.stdout + run.stderr);
  assert.equal(lines.length, 1, run.stdout + run.stderr);
  assert.match(lines[0], /^SKIPPED: .*gltf-validator.*run `npm ci`/);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
