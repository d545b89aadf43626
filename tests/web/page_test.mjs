// The web page in headless Chromium, against the native tool's bytes.
// node page_test.mjs <page directory> <native kestrivo> <screenshot directory> <scratch directory>
// Chromium is found on PATH, or named by KESTRIVO_CHROMIUM. Its profile, downloads, home
// and temporary files go to the scratch directory, emptied first. The checks of the
// page's links, grouping, files, history, printing and accessibility are in features.mjs,
// run in the same browser.
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { browserMemory, chromiumOrSkip, fileDigest, launch, nativeTool, openPage, seed, sha256, stepper } from './harness.mjs';
import { featureChecks } from './features.mjs';

const [pageDir, native, shotDir, scratch] = process.argv.slice(2);
const chromium = chromiumOrSkip(native);
const tool = nativeTool(native);
const figures = {};
const started = Date.now();

let run;
const steps = stepper(() => run.browser);
steps.start(`starting ${chromium}`);
run = await launch(chromium, pageDir, scratch);
const { browser, origin, port } = run;
const at = await openPage(browser, origin, run.downloads);
const { page, statusText, reportText, fill, open, idle, roll, nextDownload } = at;
const check = steps.check;

// How long the tool ran in the worker, as the page tells it.
async function rollMilliseconds() {
  const told = /rolled in ([\d.]+) (ms|s)\b/.exec(await statusText());
  return told ? Number(told[1]) * (told[2] === 's' ? 1000 : 1) : NaN;
}

try {
  steps.start('the first roll');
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
  assert.equal(await reportText(), tool.report('25'));

  await check('the report block holds the tool\'s bytes', async () => {
    for (const count of ['25', '1', '100000', '', 'abc', '1E39', '5.5%', '&HFFFF', '1 2']) {
      const begun = Date.now();
      await roll(count);
      if (count === '100000') {
        figures.page100kMs = Date.now() - begun;
        figures.worker100kMs = await rollMilliseconds();
      }
      assert.equal(await reportText(), tool.report(count), `count '${count}'`);
    }
  });

  await check('Copy puts the report on the clipboard', async () => {
    await browser.defaultBrowserContext().overridePermissions(origin,
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await roll('25');
    await page.click('#copy');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Copied'));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), tool.report('25'));
  });

  await check('Download JSON saves the --json document', async () => {
    for (const count of ['25', '100000']) {
      await roll(count);
      const { bytes } = await at.downloaded(() => page.click('#json'));
      assert.equal(sha256(bytes), sha256(tool.run(['--seed', seed, '--json', '--', count])));
      const document = JSON.parse(bytes);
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
    await page.evaluate(() => localStorage.clear());
    await open();
    await page.focus('#count');
    const order = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    // Cancel and the report's tools are disabled before the first roll, so Tab passes
    // over them.
    assert.deepEqual(order, ['seed', 'grouped', 'roll', 'report']);
    await page.focus('#seed');
    await page.keyboard.type(seed);
    await page.keyboard.press('Enter');
    await idle();
    assert.equal(await reportText(), tool.report('25'));
    // Space turns the switch, as it does a check box.
    await page.focus('#grouped');
    await page.keyboard.press('Space');
    await idle();
    assert.equal(await page.$eval('#grouped', (e) => e.checked), true);
    assert.equal(await reportText(), tool.report('25', '--summary'));
    await page.keyboard.press('Space');
    await idle();
  });

  await check('a blank seed rolls with the time now and shows it', async () => {
    await roll('3', '');
    const shown = /Seed (\d{1,2}:\d\d:\d\d\.\d\d), the time now/.exec(await statusText());
    assert.ok(shown, await statusText());
    assert.equal(await reportText(), tool.run(['--seed', shown[1], '--', '3']).toString('latin1'));
    // The address holds the seed it rolled with.
    assert.equal(new URL(page.url()).searchParams.get('seed'), shown[1]);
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
    const expected = tool.run(['--seed', seed, '--', '1000000']);
    const lines = expected.toString('latin1').split('\r\n');
    assert.equal(await reportText(), `${lines[lines.length - 2]}\r\n`);
    // A JSON document of it meanwhile leaves the report's file in place.
    rmSync(await nextDownload(() => page.click('#json')));
    const file = await nextDownload(() => page.click('#text'));
    assert.equal(await fileDigest(file), sha256(expected));
    rmSync(file);
  });

  await check('elsewhere than a secure origin: a Blob in pieces, its size shown first', async () => {
    await open('', `http://insecure.kestrivo.test:${port}`);
    assert.equal(await page.evaluate(() => window.isSecureContext), false);
    await roll('1000000');
    const expected = tool.run(['--seed', seed, '--', '1000000']);
    assert.match(await page.$eval('#offer', (e) => e.textContent), /24\.4 MB, kept in memory/);
    const file = await nextDownload(() => page.click('#text'));
    assert.equal(await fileDigest(file), sha256(expected));
    rmSync(file);
    // And the next long roll as well.
    await roll('200000');
    assert.ok((await statusText()).startsWith('200,000 gems, '), await statusText());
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
    await page.waitForFunction(() => /^[1-9]\d*%/.test(document.querySelector('#percent').textContent), { timeout: 60_000 });
    // Typing is answered while the worker rolls.
    await page.focus('#seed');
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    assert.equal(await page.$eval('#seed', (e) => e.value), `${seed}x`);
    assert.equal(await page.$eval('#cancel', (e) => e.disabled), false);
    await page.keyboard.press('Backspace');
    await idle();
    figures.page16MMs = Date.now() - begun;
    figures.worker16MMs = await rollMilliseconds();
    const file = await nextDownload(() => page.click('#text'));
    clearInterval(sampler);
    figures.page16MGrowthMB = (peak - baseline) / 2 ** 20;
    const [actual, expected] = await Promise.all([fileDigest(file), tool.digest(['--seed', seed, '--', '16777215'])]);
    assert.equal(actual, expected);
    rmSync(file);
    assert.ok(figures.page16MGrowthMB <= 64, `the browser grew by ${figures.page16MGrowthMB.toFixed(0)} MB`);
  });

  await check('Cancel stops a running roll, and the next roll is whole', async () => {
    await fill('#count', '16777215');
    await page.click('#roll');
    await page.waitForFunction(() => !document.querySelector('#cancel').disabled);
    await page.click('#cancel');
    await page.waitForFunction(() => document.querySelector('#status').textContent.startsWith('Cancelled'));
    await roll('25');
    assert.equal(await reportText(), tool.report('25'));
  });

  await featureChecks({ ...at, tool, check, run, shotDir, figures, pageDir });
  assert.deepEqual(at.problems, []);
} finally {
  steps.start('closing Chromium');
  await run.close();
  steps.stop();
}
figures.totalSeconds = (Date.now() - started) / 1000;
console.log(`figures: ${JSON.stringify(figures)}`);
