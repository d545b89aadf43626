// What the page's checks in headless Chromium share: the native tool's bytes, the browser
// with a profile, downloads, home and temporary folder of its own, the page's server, and
// the steps a person takes on the page.
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createReadStream, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './static_server.mjs';

export const seed = '12:34:56.78';
export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Chromium is found on PATH, or named by KESTRIVO_CHROMIUM; without it, or without the
// native build, the test is skipped.
export function chromiumOrSkip(native) {
  const chromium = process.env.KESTRIVO_CHROMIUM ||
    spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).stdout.toString().trim();
  if (!chromium || !existsSync(native)) {
    console.log(!chromium ? 'no chromium on PATH: skipped' : `no native build at ${native}: skipped`);
    process.exit(77);
  }
  return chromium;
}

// The native tool. Each run has a deadline; the longest, 16,777,215 gems, takes about a
// second.
export function nativeTool(native) {
  const deadlineMs = 60_000;
  const timedOut = (args) => new Error(`timed out after ${deadlineMs / 1000} s: ${[native, ...args].join(' ')}`);
  const run = (args) => {
    const result = spawnSync(native, args, { maxBuffer: 1 << 30, timeout: deadlineMs, killSignal: 'SIGKILL' });
    if (result.error?.code === 'ETIMEDOUT') throw timedOut(args);
    if (result.error) throw result.error;
    return result.stdout;
  };
  const digest = (args) => new Promise((resolve, reject) => {
    const hash = createHash('sha256');
    const child = spawn(native, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(timedOut(args)); }, deadlineMs);
    child.stdout.on('data', (chunk) => hash.update(chunk));
    child.on('close', () => { clearTimeout(timer); resolve(hash.digest('hex')); });
  });
  // The report of a count as the page must show it.
  const report = (count, ...options) => run(['--seed', seed, ...options, '--', count]).toString('latin1');
  return { run, digest, report };
}

export function fileDigest(path) {
  return new Promise((resolve, reject) => {
    const hash = createHash('sha256');
    createReadStream(path).on('data', (chunk) => hash.update(chunk)).on('end', () => resolve(hash.digest('hex'))).on('error', reject);
  });
}

// Each step of a test has a deadline, well within ctest's. A step that overruns it is
// named, and the browser and its processes are killed.
export function stepper(getBrowser, deadlineMs = 300_000) {
  let timer;
  const start = (step) => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      console.error(`timed out after ${deadlineMs / 1000} s: ${step}`);
      // puppeteer starts Chromium as the leader of a process group of its own.
      try { process.kill(-getBrowser().process().pid, 'SIGKILL'); } catch { /* not started, or gone */ }
      process.exit(124);
    }, deadlineMs);
    timer.unref();
  };
  const check = (name, body) => {
    start(name);
    return body().then(() => console.log(`ok: ${name}`));
  };
  return { start, check, stop: () => clearTimeout(timer) };
}

// Chromium with everything of its own under `scratch`, emptied first, so that two runs,
// one after the other or side by side in two build trees, share nothing; the page's
// server; and a folder the downloads land in.
export async function launch(chromium, pageDir, scratch) {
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
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, env, protocolTimeout: 600_000 });
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const close = async () => {
    await browser.close();
    server.close();
    rmSync(scratch, { recursive: true, force: true });
  };
  return { browser, server, port, origin: `http://127.0.0.1:${port}`, downloads, close };
}

// A page, and the steps a person takes on it. The browser's own file picker is switched
// off, so that a download goes to the downloads folder; the page's Blobs are noted with
// their types.
export async function openPage(browser, origin, downloads) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    window.showSaveFilePicker = undefined;
    window.blobTypes = [];
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.blobTypes.push(blob.type);
      return createObjectURL(blob);
    };
  });
  const statusText = () => page.$eval('#status', (e) => e.textContent);
  const reportText = () => page.$eval('#report', (e) => e.textContent);
  const fill = (selector, text) => page.$eval(selector, (field, value) => {
    field.value = value;
    field.dispatchEvent(new Event('input'));
  }, text);
  const open = (query = '', at = origin) => page.goto(`${at}/${query}`, { waitUntil: 'load' });
  // The page is idle once no run is going and the status tells how the last one ended.
  const idle = () => page.waitForFunction(() => document.querySelector('#roll-form').getAttribute('aria-busy') === 'false' &&
    !/^(Rolling|Making)|^$/.test(document.querySelector('#status').textContent), { timeout: 600_000 });
  const roll = async (count, seedText = seed) => {
    await fill('#count', count);
    await fill('#seed', seedText);
    await page.$eval('#status', (e) => { e.textContent = ''; });
    await page.focus('#count');
    await page.keyboard.press('Enter');
    await idle();
  };
  const setGrouped = (on) => page.$eval('#grouped', (e, value) => { e.checked = value; }, on);
  // The next download's file, once it has completed: Chromium gives it its name only then.
  const nextDownload = async (start) => {
    // Chromium replaces a file of the same name: a download is new by its time.
    const before = new Map(readdirSync(downloads).map((name) => [name, statSync(join(downloads, name)).mtimeMs]));
    await start();
    for (let waited = 0; waited < 300_000; waited += 50) {
      const fresh = readdirSync(downloads).find((name) => !name.endsWith('.crdownload') &&
        before.get(name) !== statSync(join(downloads, name)).mtimeMs);
      if (fresh) return join(downloads, fresh);
      await sleep(50);
    }
    throw new Error(`no download came; the page says: ${await statusText()}`);
  };
  const downloaded = async (start) => {
    const file = await nextDownload(start);
    const bytes = readFileSync(file);
    rmSync(file); // a second download of the same name would replace it
    return { name: file.slice(downloads.length + 1), bytes };
  };
  // The report files in the origin's private file system.
  const privateFiles = () => page.evaluate(async () => {
    const names = [];
    for await (const name of (await navigator.storage.getDirectory()).keys()) names.push(name);
    return names.sort();
  });
  return { page, problems, statusText, reportText, fill, open, idle, roll, setGrouped, nextDownload, downloaded, privateFiles };
}

// The resident memory of the whole browser, every process of it, in bytes.
export function browserMemory(rootPid) {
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
