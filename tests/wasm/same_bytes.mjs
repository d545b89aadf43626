// The WebAssembly build under node against the native build: the same bytes and exit
// status for the same arguments, and the same ending when standard output fails.
// node same_bytes.mjs wasi-run.mjs kestrivo.wasm native-kestrivo
import { spawnSync } from 'node:child_process';
import { closeSync, existsSync, openSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';

const [runner, wasm, native] = process.argv.slice(2);
if (!existsSync(native)) {
  console.log(`no native build at ${native}: skipped`);
  process.exit(77);
}
const wasmTool = [process.execPath, runner, wasm];
// Every run has a deadline, well within ctest's: the longest, a million gems under node,
// takes a few seconds. A run that overruns it is killed and named.
const deadlineMs = 60_000;
function run([command, ...first], args, options = {}) {
  const result = spawnSync(command, [...first, ...args],
    { maxBuffer: 1 << 30, timeout: deadlineMs, killSignal: 'SIGKILL', ...options });
  if (result.error?.code === 'ETIMEDOUT') {
    throw new Error(`timed out after ${deadlineMs / 1000} s: ${[command, ...first, ...args].join(' ')}`);
  }
  if (result.error) throw result.error;
  return result;
}
const digest = (bytes) => bytes === null ? null : createHash('sha256').update(bytes).digest('hex');

function expectAlike(args, options) {
  const expected = run([native], args, options);
  const actual = run(wasmTool, args, options);
  const shown = JSON.stringify(args);
  assert.equal(actual.status, expected.status, `status of ${shown}`);
  assert.equal(digest(actual.stdout), digest(expected.stdout), `standard output of ${shown}`);
  assert.equal(String(actual.stderr), String(expected.stderr), `standard error of ${shown}`);
  console.log(`${shown}: ${expected.stdout?.length ?? 0} bytes and status ${expected.status} alike`);
}

const seed = ['--seed', '12:34:56.78'];
const counts = ['1', '25', '100000', '1000000', '', '0', 'abc', '1E39', '5.5%', '&HFFFF',
  '40000&', '0.99999998', '1 2', '-3.4028236E38', '16777216', '1e-400'];
for (const count of counts) expectAlike([...seed, '--', count]);
for (const count of ['25', '100000', '0', '1E39']) expectAlike([...seed, '--json', '--', count]);
for (const args of [['--help'], ['--version'], ['--seed', '24:00:00', '3'], ['--jsn', '3']]) {
  expectAlike(args);
}

// The clock path: both read the same frozen time of day. The clock is held by preloading
// libfaketime (tools/frozen-clock), not through faketime's wrapper, whose semaphores a
// killed wrapper leaves behind for a later one of the same process id to trip over.
const frozenClock = fileURLToPath(new URL('../../tools/frozen-clock', import.meta.url));
const frozen = [frozenClock, '2026-12-22 12:34:56.78001'];
if (run(frozen, ['true']).status === 0) {
  const env = { ...process.env, TZ: 'UTC' };
  const a = run([...frozen, native], ['25'], { env });
  const b = run([...frozen, ...wasmTool], ['25'], { env });
  assert.equal(digest(b.stdout), digest(a.stdout), 'a run seeded from the clock');
  console.log('a run seeded from the clock: alike');

  // WASI has no time zones: in Kathmandu (UTC+5:45), at 12:34:56.78 local time, the
  // native tool seeds from the local time of day and the WebAssembly tool, as documented,
  // from the UTC one, 6:49:56.78, rolling the native tool's gems of that seed.
  const kathmandu = { env: { ...process.env, TZ: 'Asia/Kathmandu' } };
  const seedTime = (tool) =>
    JSON.parse(run([...frozen, ...tool], ['--json', '0'], kathmandu).stdout).seed.time;
  assert.equal(seedTime([native]), '12:34:56.78', 'the native seed time in Kathmandu');
  assert.equal(seedTime(wasmTool), '6:49:56.78', 'the WebAssembly seed time in Kathmandu');
  const utc = run([native], ['--seed', '6:49:56.78', '25']);
  const zoned = run([...frozen, ...wasmTool], ['25'], kathmandu);
  assert.equal(digest(zoned.stdout), digest(utc.stdout), 'a clock-seeded run in Kathmandu');
  console.log('in Kathmandu, the WebAssembly tool seeds from the UTC time of day');
}

// A full disk: the message and status 1, as the native build gives them.
const full = openSync('/dev/full', 'w');
expectAlike(['--seed', '1:00:00', '3'], { stdio: ['ignore', full, 'pipe'] });
closeSync(full);
