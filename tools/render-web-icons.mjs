#!/usr/bin/env node
// Draws the web page's PNG icons from its SVG icon in headless Chromium, at the sizes the
// manifest names: web/icon-192.png and web/icon-512.png. Run it after a change of
// web/icon.svg and commit the PNG files with it. It needs puppeteer-core, which
// tools/install-test-deps installs into tests/web/node_modules, and Chromium on PATH or
// named by KESTRIVO_CHROMIUM.
// Usage: tools/render-web-icons.mjs
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const puppeteer = createRequire(join(root, 'tests/web/package.json'))('puppeteer-core');
const chromium = process.env.KESTRIVO_CHROMIUM ||
  spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).stdout.toString().trim();
const svg = readFileSync(join(root, 'web/icon.svg')).toString('base64');
const profile = mkdtempSync(join(tmpdir(), 'kestrivo-icons-'));
const args = ['--headless=new', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
try {
  const page = await browser.newPage();
  for (const size of [192, 512]) {
    await page.setViewport({ width: size, height: size, deviceScaleFactor: 1 });
    await page.setContent(`<body style="margin:0"><img src="data:image/svg+xml;base64,${svg}" ` +
      `width="${size}" height="${size}" style="display:block"></body>`, { waitUntil: 'load' });
    const png = await page.screenshot({ clip: { x: 0, y: 0, width: size, height: size } });
    writeFileSync(join(root, `web/icon-${size}.png`), png);
    console.log(`web/icon-${size}.png`);
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
