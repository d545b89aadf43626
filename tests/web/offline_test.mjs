// The web page offline and installable, in headless Chromium: its manifest and icons; one
// visit keeps its files, so that with the server stopped it loads and rolls the native
// tool's bytes; a build with other files replaces the old cache on the next visit.
// node offline_test.mjs <page directory> <native kestrivo> <scratch directory>
//                       <cmake> <stage-web.cmake> <web source directory>
// The page is served from a copy in the scratch directory, where the changed build is
// staged by the build's own script. Chromium is found on PATH, or named by
// KESTRIVO_CHROMIUM; its profile, home and temporary files go to the scratch directory.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';
import { serve } from './static_server.mjs';

const [pageDir, native, scratch, cmake, stageScript, webSource] = process.argv.slice(2);
const chromium = process.env.KESTRIVO_CHROMIUM ||
  spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).stdout.toString().trim();
if (!chromium || !existsSync(native)) {
  console.log(!chromium ? 'no chromium on PATH: skipped' : `no native build at ${native}: skipped`);
  process.exit(77);
}
const seed = '12:34:56.78';
const started = Date.now();
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
function run(command, args) {
  const result = spawnSync(command, args, { maxBuffer: 1 << 26, timeout: 60_000, killSignal: 'SIGKILL' });
  if (result.error) throw result.error;
  assert.equal(result.status, 0, `${command} ${args.join(' ')}: ${result.stderr}`);
  return result.stdout;
}
const nativeReport = (count) => run(native, ['--seed', seed, '--', count]).toString('latin1');

// Each step has a deadline; one that overruns it is named, and the browser is killed.
const stepDeadlineMs = 60_000;
let browser;
let stepTimer;
function startStep(step) {
  clearTimeout(stepTimer);
  stepTimer = setTimeout(() => {
    console.error(`timed out after ${stepDeadlineMs / 1000} s: ${step}`);
    try { process.kill(-browser.process().pid, 'SIGKILL'); } catch { /* not started, or gone */ }
    process.exit(124);
  }, stepDeadlineMs);
  stepTimer.unref();
}
const check = async (name, body) => {
  startStep(name);
  await body();
  console.log(`ok: ${name}`);
};

// What a staged build's service worker keeps: its cache name's digest and its files.
function workerOf(dir) {
  const text = readFileSync(join(dir, 'service-worker.js'), 'utf8');
  const digest = /const cacheName = `\$\{cachePrefix\}([0-9a-f]{16})`;/.exec(text)?.[1];
  const files = /const files = \[([^\]]*)\]/.exec(text)?.[1].match(/'[^']+'/g).map((name) => name.slice(1, -1));
  assert.ok(digest && files, `${dir}/service-worker.js names no cache or no files`);
  return { cacheName: `kestrivo / ${digest}`, files };
}
function stage(source, out) {
  run(cmake, [`-DSOURCE=${source}`, `-DWASM=${join(pageDir, 'kestrivo.wasm')}`, `-DOUT=${out}`, '-P', stageScript]);
}
// The width and height of a PNG file, from its IHDR chunk.
function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.subarray(0, 8).toString('latin1'), '\x89PNG\r\n\x1a\n', `${path} is no PNG file`);
  assert.equal(bytes.subarray(12, 16).toString('latin1'), 'IHDR', path);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

rmSync(scratch, { recursive: true, force: true });
const site = join(scratch, 'site');
const profile = join(scratch, 'profile');
const home = join(scratch, 'home');
const temporary = join(scratch, 'tmp');
for (const folder of [profile, home, temporary]) mkdirSync(folder, { recursive: true });
cpSync(pageDir, site, { recursive: true });
const first = workerOf(site);

const { server, port } = await serve(site);
const served = [];
// Every file may be kept an hour in the browser's HTTP cache, as many servers allow: the
// next build's worker must fetch its files past that cache.
server.prependListener('request', (request, response) => {
  served.push(request.url);
  response.setHeader('cache-control', 'max-age=3600');
});
const origin = `http://127.0.0.1:${port}`;
const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  `--user-data-dir=${profile}`, '--host-resolver-rules=MAP insecure.kestrivo.test 127.0.0.1'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'),
  XDG_CACHE_HOME: join(home, '.cache'), TMPDIR: temporary };
startStep(`starting ${chromium}`);
browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, env, protocolTimeout: 120_000 });
const page = await browser.newPage();
const problems = [];
page.on('pageerror', (error) => problems.push(error.message));
page.on('console', (message) => {
  if (message.type() === 'error') problems.push(message.text());
});

// A roll as a person makes it, and the report it must give.
async function rollShows(count) {
  const expected = nativeReport(count);
  await page.$eval('#count', (field, value) => { field.value = value; field.dispatchEvent(new Event('input')); }, count);
  await page.$eval('#seed', (field, value) => { field.value = value; field.dispatchEvent(new Event('input')); }, seed);
  await page.focus('#count');
  await page.keyboard.press('Enter');
  await page.waitForFunction((text) => document.querySelector('#report').textContent === text,
    { timeout: 30_000 }, expected).catch(async () => {
    throw new Error(`the report of ${count} gems is not the tool's; the page says: ` +
      `${await page.$eval('#status', (e) => e.textContent)}`);
  });
}
// The page's caches, each with the SHA-256 of every file it holds.
const caches = () => page.evaluate(async () => {
  const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
  const found = {};
  for (const name of await self.caches.keys()) {
    const cache = await self.caches.open(name);
    found[name] = {};
    for (const request of await cache.keys()) {
      const body = await (await cache.match(request)).arrayBuffer();
      found[name][new URL(request.url).pathname.slice(1)] = hex(await crypto.subtle.digest('SHA-256', body));
    }
  }
  return found;
});
const stagedDigests = (dir, files) => Object.fromEntries(files.map((name) => [name, sha256(readFileSync(join(dir, name)))]));
// Polls a condition of the page that may hold only after it has loaded itself again.
async function until(what, condition) {
  for (let tries = 0; tries < 200; tries++) {
    try {
      if (await condition()) return;
    } catch { /* the page was loading again */ }
    await sleep(100);
  }
  throw new Error(`never: ${what}`);
}

try {
  await check('the manifest names the page, its start and icons of the sizes it says', async () => {
    const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
    assert.ok(manifest.name && manifest.short_name && manifest.short_name.length <= 12, 'name, short_name');
    assert.equal(manifest.display, 'standalone');
    assert.equal(new URL(manifest.start_url, `${origin}/manifest.webmanifest`).href, `${origin}/`);
    // The window's colours are the light scheme's paper, as the style sheet has it.
    const paper = /--paper:\s*(#[0-9a-f]{6})/i.exec(readFileSync(join(site, 'style.css'), 'utf8'))[1];
    assert.equal(manifest.background_color.toLowerCase(), paper.toLowerCase());
    assert.equal(manifest.theme_color.toLowerCase(), paper.toLowerCase());
    const sizes = new Set();
    for (const icon of manifest.icons) {
      const path = join(site, icon.src);
      assert.ok(existsSync(path), `no icon ${icon.src}`);
      if (icon.type === 'image/png') {
        assert.equal(pngSize(path), icon.sizes, icon.src);
        sizes.add(icon.sizes);
      } else {
        assert.equal(icon.type, 'image/svg+xml', icon.src);
        assert.match(readFileSync(path, 'utf8'), /^<svg [^>]*viewBox="0 0 (\d+) \1"/, `${icon.src}: a square SVG`);
      }
    }
    assert.deepEqual([...sizes].sort(), ['192x192', '512x512']);
  });

  await check('one visit: the worker takes the page, its cache holds the staged files', async () => {
    // The list of files follows the staged folder: every file but the worker itself.
    assert.deepEqual([...first.files].sort(), readdirSync(site).filter((name) => name !== 'service-worker.js').sort());
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await until('the service worker controls the page', () => page.evaluate(() => navigator.serviceWorker.controller !== null));
    assert.deepEqual(await caches(), { [first.cacheName]: stagedDigests(site, first.files) });
    // Chromium finds the page installable: its manifest, icons and worker are in order.
    const session = await page.createCDPSession();
    const { errors } = await session.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    await session.detach();
  });

  await check('with the server stopped, the page loads and rolls, a link to a roll too', async () => {
    server.close();
    server.closeAllConnections();
    const response = await page.reload({ waitUntil: 'load' });
    assert.ok(response?.ok() && response.fromServiceWorker(), 'with the server stopped the page did not load');
    await rollShows('25');
    await page.goto(`${origin}/?n=100&seed=${encodeURIComponent(seed)}`, { waitUntil: 'load' });
    await rollShows('100');
    await rollShows('1E39');
  });

  await check('the same files staged twice give the same cache, other files another', async () => {
    const source = join(scratch, 'source');
    cpSync(webSource, source, { recursive: true });
    stage(source, join(scratch, 'again'));
    stage(source, join(scratch, 'again-2'));
    assert.deepEqual(workerOf(join(scratch, 'again')), workerOf(join(scratch, 'again-2')));
    // The next build: another style sheet, and a page that says which build it is.
    appendFileSync(join(source, 'style.css'), '\n/* the next build */\n');
    const html = readFileSync(join(source, 'index.html'), 'utf8');
    writeFileSync(join(source, 'index.html'), html.replace('</head>', '<meta name="build" content="next">\n</head>'));
    const before = workerOf(join(scratch, 'again'));
    stage(source, site);
    assert.notEqual(workerOf(site).cacheName, before.cacheName);
    assert.notEqual(workerOf(site).cacheName, first.cacheName);
  });

  await check('the next visit online: the new files replace the old cache', async () => {
    const next = workerOf(site);
    await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
    served.length = 0;
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    // The page that came from the old cache loads itself again once the new worker has
    // taken over: the page on screen is the new build's.
    await until('the new build on screen', () => page.evaluate(() => document.querySelector('meta[name=build]') !== null));
    await until('the old cache deleted', async () => Object.keys(await caches()).join() === next.cacheName);
    assert.deepEqual(await caches(), { [next.cacheName]: stagedDigests(site, next.files) });
    assert.ok(served.includes('/service-worker.js') && served.includes('/style.css'), served.join(' '));
    assert.match(await page.evaluate(() => fetch('style.css').then((response) => response.text())), /the next build/);
    await rollShows('25');
  });

  await check('elsewhere than a secure origin the page registers nothing and says nothing of it', async () => {
    await page.goto(`http://insecure.kestrivo.test:${port}/`, { waitUntil: 'load' });
    assert.equal(await page.evaluate(() => window.isSecureContext || 'serviceWorker' in navigator), false);
    await rollShows('25');
  });

  assert.deepEqual(problems, []);
} finally {
  startStep('closing Chromium');
  await browser.close();
  server.close();
  clearTimeout(stepTimer);
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`figures: ${JSON.stringify({ totalSeconds: (Date.now() - started) / 1000 })}`);
