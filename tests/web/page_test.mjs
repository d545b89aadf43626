// The web page in headless Chromium, against the native tool's bytes.
// node page_test.mjs <page directory> <native kestrivo> <screenshot directory> <scratch directory>
// Chromium is found on PATH, or named by KESTRIVO_CHROMIUM. Its profile, downloads, home
// and temporary files go to the scratch directory, emptied first, so that two runs, one
// after the other or side by side in two build trees, share nothing.
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createReadStream, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';
import { serve } from './static_server.mjs';

const [pageDir, native, shotDir, scratch] = process.argv.slice(2);
const chromium = process.env.KESTRIVO_CHROMIUM ||
  spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).stdout.toString().trim();
if (!chromium || !existsSync(native)) {
  console.log(!chromium ? 'no chromium on PATH: skipped' : `no native build at ${native}: skipped`);
  process.exit(77);
}
const seed = '12:34:56.78';
const figures = {};
const started = Date.now();

// Each native run has a deadline; the longest, 16,777,215 gems, takes about a second.
const nativeDeadlineMs = 60_000;
const timedOut = (args) => new Error(`timed out after ${nativeDeadlineMs / 1000} s: ${[native, ...args].join(' ')}`);
function nativeRun(args) {
  const result = spawnSync(native, args, { maxBuffer: 1 << 30, timeout: nativeDeadlineMs, killSignal: 'SIGKILL' });
  if (result.error?.code === 'ETIMEDOUT') throw timedOut(args);
  if (result.error) throw result.error;
  return result.stdout;
}
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
function nativeDigest(args) {
  return new Promise((resolve, reject) => {
    const hash = createHash('sha256');
    const child = spawn(native, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(timedOut(args)); }, nativeDeadlineMs);
    child.stdout.on('data', (chunk) => hash.update(chunk));
    child.on('close', () => { clearTimeout(timer); resolve(hash.digest('hex')); });
  });
}
function fileDigest(path) {
  return new Promise((resolve, reject) => {
    const hash = createHash('sha256');
    createReadStream(path).on('data', (chunk) => hash.update(chunk)).on('end', () => resolve(hash.digest('hex'))).on('error', reject);
  });
}

// The resident memory of the whole browser, every process of it, in bytes.
function browserMemory(rootPid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  const pending = [rootPid];
  while (pending.length) {
    const pid = pending.pop();
    try {
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) total += Number(rss[1]) * 1024;
    } catch { /* gone meanwhile */ }
    pending.push(...(children.get(pid) ?? []));
  }
  return total;
}

// Each step of the test has a deadline, well within ctest's: the whole test takes some
// twenty seconds. A step that overruns it is named, and the browser and its processes
// are killed.
const stepDeadlineMs = 300_000;
let browser;
let stepTimer;
function startStep(step) {
  clearTimeout(stepTimer);
  stepTimer = setTimeout(() => {
    console.error(`timed out after ${stepDeadlineMs / 1000} s: ${step}`);
    // puppeteer starts Chromium as the leader of a process group of its own.
    try { process.kill(-browser.process().pid, 'SIGKILL'); } catch { /* not started, or gone */ }
    process.exit(124);
  }, stepDeadlineMs);
  stepTimer.unref();
}

rmSync(scratch, { recursive: true, force: true });
const profile = join(scratch, 'profile');
const downloads = join(scratch, 'downloads');
const home = join(scratch, 'home');
const temporary = join(scratch, 'tmp');
for (const folder of [profile, downloads, home, temporary]) mkdirSync(folder, { recursive: true });
// The HTTP server takes a free port of the system's choosing (static_server.mjs).
const { server, port } = await serve(pageDir);
const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  `--user-data-dir=${profile}`,
  // A second name for the server that is no secure origin: the page without OPFS.
  '--host-resolver-rules=MAP insecure.kestrivo.test 127.0.0.1'];
// Chromium's sandbox does not start for root; a user's browser keeps it.
if (process.getuid?.() === 0) args.push('--no-sandbox');
// Beside its profile, Chromium keeps crash reports and caches under the home folder, and
// sockets and the like in the temporary folder: each of this run's own.
const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'),
  XDG_CACHE_HOME: join(home, '.cache'), TMPDIR: temporary };
startStep(`starting ${chromium}`);
browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, env, protocolTimeout: 600_000 });

const session = await browser.target().createCDPSession();
await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
// The next download's file, once it has completed: Chromium gives it its name only then.
async function nextDownload(start) {
  // Chromium replaces a file of the same name: a download is new by its time.
  const before = new Map(readdirSync(downloads).map((name) => [name, statSync(join(downloads, name)).mtimeMs]));
  await start();
  for (let waited = 0; waited < 300_000; waited += 50) {
    const fresh = readdirSync(downloads).find((name) => !name.endsWith('.crdownload') &&
      before.get(name) !== statSync(join(downloads, name)).mtimeMs);
    if (fresh) return join(downloads, fresh);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no download came; the page says: ${await statusText()}`);
}

const page = await browser.newPage();
const problems = [];
page.on('pageerror', (error) => problems.push(error.message));
page.on('console', (message) => {
  if (message.type() === 'error') problems.push(message.text());
});

async function open(origin = `http://127.0.0.1:${port}`) {
  await page.goto(`${origin}/`, { waitUntil: 'load' });
}
async function fill(selector, text) {
  await page.$eval(selector, (field, value) => {
    field.value = value;
    field.dispatchEvent(new Event('input'));
  }, text);
}
// How long the tool ran in the worker, as the page tells it.
async function rollMilliseconds() {
  const told = /rolled in ([\d.]+) (ms|s)\b/.exec(await statusText());
  return told ? Number(told[1]) * (told[2] === 's' ? 1000 : 1) : NaN;
}
const statusText = () => page.$eval('#status', (e) => e.textContent);
const reportText = () => page.$eval('#report', (e) => e.textContent);
const idle = () => page.waitForFunction(() => document.querySelector('#roll').textContent === 'Roll' &&
  document.querySelector('#status').textContent !== '' && !document.querySelector('#status').textContent.startsWith('Rolling'),
{ timeout: 600_000 });
async function roll(count, seedText = seed) {
  await fill('#count', count);
  await fill('#seed', seedText);
  await page.$eval('#status', (e) => { e.textContent = ''; });
  await page.focus('#count');
  await page.keyboard.press('Enter');
  await idle();
}
const check = (name, body) => {
  startStep(name);
  return body().then(() => console.log(`ok: ${name}`));
};

try {
  startStep('the first roll');
  await page.setViewport({ width: 1280, height: 800 });
  const navigation = Date.now();
  await open();
  await roll('25');
  figures.firstRollMs = Date.now() - navigation;
  // From the start of the page's navigation to the report in the block, as the page sees it.
  figures.firstRollPageMs = await page.evaluate(() => performance.now());
  // A person types the fields.
  await page.$eval('#count', (e) => { e.value = ''; });
  await page.type('#count', '25');
  await page.$eval('#seed', (e) => { e.value = ''; });
  await page.type('#seed', seed);
  await page.keyboard.press('Enter');
  await idle();
  assert.equal(await reportText(), nativeRun(['--seed', seed, '--', '25']).toString('latin1'));

  await check('the report block holds the tool\'s bytes', async () => {
    for (const count of ['25', '1', '100000', '', 'abc', '1E39', '5.5%', '&HFFFF', '1 2']) {
      const begun = Date.now();
      await roll(count);
      if (count === '100000') {
        figures.page100kMs = Date.now() - begun;
        figures.worker100kMs = await rollMilliseconds();
      }
      assert.equal(await reportText(), nativeRun(['--seed', seed, '--', count]).toString('latin1'), `count '${count}'`);
    }
  });

  await check('Copy puts the report on the clipboard', async () => {
    await browser.defaultBrowserContext().overridePermissions(`http://127.0.0.1:${port}`,
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await roll('25');
    await page.click('#copy');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Copied'));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
      nativeRun(['--seed', seed, '--', '25']).toString('latin1'));
  });

  await check('Download JSON saves the --json document', async () => {
    for (const count of ['25', '100000']) {
      await roll(count);
      const file = await nextDownload(() => page.click('#json'));
      const saved = readFileSync(file);
      rmSync(file); // a second download of the same name would replace it
      assert.equal(sha256(saved), sha256(nativeRun(['--seed', seed, '--json', '--', count])));
      const document = JSON.parse(saved);
      assert.equal(document.count, Number(count));
      assert.equal(document.gems.length, Number(count));
    }
  });

  await check('a malformed seed is answered before anything runs', async () => {
    for (const bad of ['24:00:00', '1:2:3', '12:34:56.7', '12:34:56.789', '25']) {
      await roll('25');
      await roll('3', bad);
      assert.match(await statusText(), /is not a time of day.*Nothing was rolled/);
      assert.equal(await page.$eval('#seed', (e) => e.getAttribute('aria-invalid')), 'true');
      assert.equal(await reportText(), '');
      assert.equal(await page.$eval('#copy', (e) => e.disabled), true);
    }
  });

  await check('keyboard alone: the order of the controls, Enter rolls', async () => {
    await open();
    await page.focus('#count');
    const order = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    // Copy is disabled before the first roll, so Tab passes over it.
    assert.deepEqual(order, ['seed', 'roll', 'json', 'report']);
    await page.focus('#seed');
    await page.keyboard.type(seed);
    await page.keyboard.press('Enter');
    await idle();
    assert.equal(await reportText(), nativeRun(['--seed', seed, '--', '25']).toString('latin1'));
  });

  await check('a blank seed rolls with the time now and shows it', async () => {
    await roll('3', '');
    const shown = /Seed (\d{1,2}:\d\d:\d\d\.\d\d), the time now/.exec(await statusText());
    assert.ok(shown, await statusText());
    assert.equal(await reportText(), nativeRun(['--seed', shown[1], '--', '3']).toString('latin1'));
  });

  await check('screenshots after 25 gems and after an error report', async () => {
    mkdirSync(shotDir, { recursive: true });
    for (const [name, width, height] of [['desktop', 1280, 800], ['phone', 390, 844]]) {
      await page.setViewport({ width, height });
      await open();
      await roll('25');
      await page.screenshot({ path: join(shotDir, `roll-25-${name}.png`) });
      await roll('1E39');
      await page.screenshot({ path: join(shotDir, `error-${name}.png`) });
      await roll('3', '25:61');
      await page.screenshot({ path: join(shotDir, `bad-seed-${name}.png`) });
    }
    await page.setViewport({ width: 1280, height: 800 });
  });

  await check('1,000,000 gems: the total shown, the whole report downloaded', async () => {
    await open();
    await roll('1000000');
    const expected = nativeRun(['--seed', seed, '--', '1000000']);
    const lines = expected.toString('latin1').split('\r\n');
    assert.equal(await reportText(), `${lines[lines.length - 2]}\r\n`);
    // Another roll meanwhile (a JSON document) leaves the offered report in place.
    await fill('#count', '25');
    rmSync(await nextDownload(() => page.click('#json')));
    const file = await nextDownload(() => page.click('#offer-button'));
    assert.equal(await fileDigest(file), sha256(expected));
    rmSync(file);
  });

  await check('elsewhere than a secure origin: a Blob in pieces, its size shown first', async () => {
    await open(`http://insecure.kestrivo.test:${port}`);
    assert.equal(await page.evaluate(() => window.isSecureContext), false);
    await roll('1000000');
    const expected = nativeRun(['--seed', seed, '--', '1000000']);
    assert.match(await page.$eval('#offer-text', (e) => e.textContent), /24\.4 MB, kept in memory/);
    const file = await nextDownload(() => page.click('#offer-button'));
    assert.equal(await fileDigest(file), sha256(expected));
    rmSync(file);
  });

  await check('16,777,215 gems through OPFS: digest, memory, and the page answers meanwhile', async () => {
    await open();
    await fill('#count', '16777215');
    await fill('#seed', seed);
    const pid = browser.process().pid;
    const baseline = browserMemory(pid);
    let peak = baseline;
    const sampler = setInterval(() => { peak = Math.max(peak, browserMemory(pid)); }, 100);
    const begun = Date.now();
    await page.click('#roll');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Rolling…') &&
      document.querySelector('#status').textContent.includes('lines'), { timeout: 60_000 });
    // Typing is answered while the worker rolls.
    await page.focus('#seed');
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    assert.equal(await page.$eval('#seed', (e) => e.value), `${seed}x`);
    assert.equal(await page.$eval('#roll', (e) => e.textContent), 'Cancel');
    await page.keyboard.press('Backspace');
    await idle();
    figures.page16MMs = Date.now() - begun;
    figures.worker16MMs = await rollMilliseconds();
    const file = await nextDownload(() => page.click('#offer-button'));
    clearInterval(sampler);
    figures.page16MGrowthMB = (peak - baseline) / 2 ** 20;
    const [actual, expected] = await Promise.all([fileDigest(file), nativeDigest(['--seed', seed, '--', '16777215'])]);
    assert.equal(actual, expected);
    rmSync(file);
    assert.ok(figures.page16MGrowthMB <= 64, `the browser grew by ${figures.page16MGrowthMB.toFixed(0)} MB`);
  });

  await check('a second Roll cancels a running roll', async () => {
    await fill('#count', '16777215');
    await page.click('#roll');
    await page.waitForFunction(() => document.querySelector('#roll').textContent === 'Cancel');
    await page.click('#roll');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Cancelled'));
    await roll('25');
    assert.equal(await reportText(), nativeRun(['--seed', seed, '--', '25']).toString('latin1'));
  });

  assert.deepEqual(problems, []);
} finally {
  startStep('closing Chromium');
  await browser.close();
  server.close();
  clearTimeout(stepTimer);
  rmSync(scratch, { recursive: true, force: true });
}
figures.totalSeconds = (Date.now() - started) / 1000;
console.log(`figures: ${JSON.stringify(figures)}`);
