#!/usr/bin/env node
// Runs a WebAssembly program built for WASI under node, as a native program would run:
// its arguments, standard input, output and error, and its exit status. ctest uses it as
// the emulator of the wasm build: node tools/wasi-run.mjs program.wasm [argument]...
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import v8 from 'node:v8';

// Node 20 calls its WASI functions through V8's fast API; once a long-running program has
// grown its memory, such a call can crash node itself. The ordinary calls are sound.
v8.setFlagsFromString('--no-turbo-fast-api-calls');
// WASI is marked experimental in node 20; its warning would land in the program's stderr.
process.removeAllListeners('warning');
process.on('warning', (warning) => {
  if (warning.name !== 'ExperimentalWarning') console.error(warning);
});
const { WASI } = await import('node:wasi');

const [program, ...args] = process.argv.slice(2);
if (!program) {
  console.error('usage: wasi-run.mjs program.wasm [argument]...');
  process.exit(2);
}
const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env: process.env,
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
