// The page's links, grouping, files, history, printing and accessibility, in the browser
// that page_test.mjs starts, each against the native tool's bytes.
import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import assert from 'node:assert/strict';
import { openPage, seed, sha256, sleep } from './harness.mjs';

export async function featureChecks(h) {
  const { page, tool, check, statusText, reportText, roll, open, fill, idle, downloaded, privateFiles, run, shotDir } = h;
  const { browser, origin } = run;
  const insecure = `http://insecure.kestrivo.test:${run.port}`;
  const search = () => new URL(page.url()).search;
  const value = (selector, property) => page.$eval(selector, (e, name) => e[name], property);
  const attribute = (selector, name) => page.$eval(selector, (e, which) => e.getAttribute(which), name);
  const waitForStatus = (pattern) => page.waitForFunction((source) => new RegExp(source).test(document.querySelector('#status').textContent),
    { timeout: 60_000 }, pattern.source);
  // The count of gems and the exact total of a roll, as the tool's summary states them.
  const summaryTotal = (count) => {
    const lines = tool.report(count, '--summary').split('\r\n');
    return /^ *([\d,]+) gems += +([\d,]+\.\d\d) gp$/.exec(lines[lines.length - 2]).slice(1);
  };
  const totalSentence = (count) => {
    const [gems, total] = summaryTotal(count);
    return `${gems} ${gems === '1' ? 'gem' : 'gems'}, ${total} gp in all`;
  };
  const summaryCount = (count) => JSON.parse(tool.run(['--seed', seed, '--json', '--summary', '--', count])).count;
  const clipboard = async () => {
    await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const reader = await browser.newPage();
    await reader.goto(`${origin}/words.js`);
    const text = await reader.evaluate(() => navigator.clipboard.readText());
    await reader.close();
    return text;
  };
  const fresh = async (query = '') => {
    await page.evaluate(() => localStorage.clear());
    await open(query);
  };

  await check('the address repeats a roll: replaced, not added, and opened it rolls at once', async () => {
    await fresh();
    const entries = await page.evaluate(() => history.length);
    await roll('25');
    assert.equal(search(), `?n=25&seed=${seed}`);
    await roll('1 2');
    assert.equal(search(), `?n=1%202&seed=${seed}`);
    await page.click('#grouped');
    await idle();
    assert.equal(search(), `?n=1%202&seed=${seed}&summary=1`);
    assert.equal(await reportText(), tool.report('1 2', '--summary'));
    assert.equal(await page.evaluate(() => history.length), entries);
    await page.click('#grouped');
    await idle();
    for (const [query, count, options] of [
      [`?n=25&seed=${seed}`, '25', []],
      [`?n=1%202&seed=${seed.replaceAll(':', '%3A')}&summary=1`, '1 2', ['--summary']],
      [`?n=1e9&seed=${seed}`, '1e9', []],
      [`?n=abc&seed=${seed}&summary=1`, 'abc', ['--summary']],
    ]) {
      await open(query);
      await idle();
      assert.equal(await reportText(), tool.report(count, ...options), query);
      assert.equal(await value('#count', 'value'), count);
      assert.equal(await value('#grouped', 'checked'), options.length > 0);
    }
    // A link is no choice of the switch for later visits.
    await open();
    assert.equal(await value('#grouped', 'checked'), false);
    await open('?n=7&seed=1:02:03.04');
    await idle();
    assert.equal(await reportText(), tool.run(['--seed', '1:02:03.04', '--', '7']).toString('latin1'));
    await page.click('#copy-link');
    await waitForStatus(/^Copied the link/);
    assert.equal(await clipboard(), `${origin}/?n=7&seed=1:02:03.04`);
  });

  await check('Group identical gems shows the summary of the same gems, remembered across visits', async () => {
    await fresh();
    await roll('25');
    await page.click('#grouped');
    await idle();
    assert.equal(await reportText(), tool.report('25', '--summary'));
    assert.ok((await statusText()).startsWith(totalSentence('25')), await statusText());
    assert.equal(await attribute('#grouped', 'role'), 'switch');
    await open();
    assert.equal(await value('#grouped', 'checked'), true);
    await roll('25');
    assert.equal(await reportText(), tool.report('25', '--summary'));
    await page.click('#grouped');
    await idle();
    assert.equal(await reportText(), tool.report('25'));
    await open();
    assert.equal(await value('#grouped', 'checked'), false);
    // Turned while a roll runs, the switch starts that roll again, grouped.
    await fill('#count', '1000000');
    await fill('#seed', seed);
    await page.click('#roll');
    await page.click('#grouped');
    await idle();
    assert.equal(await reportText(), tool.report('1000000', '--summary'));
    assert.equal(search(), `?n=1000000&seed=${seed}&summary=1`);
    await page.evaluate(() => localStorage.clear());
  });

  await check('downloads: text, JSON and CSV, each the tool\'s bytes, short names, their types', async () => {
    const formats = [['#text', [], 'txt', 'text/plain;charset=utf-8'], ['#json', ['--json'], 'json', 'application/json'],
      ['#csv', ['--csv'], 'csv', 'text/csv']];
    const long = `7${'x'.repeat(263)}`;
    for (const [count, grouped] of [['25', false], ['25', true], [long, false], ['1 2', true]]) {
      await fresh();
      await h.setGrouped(grouped);
      await roll(count);
      const options = grouped ? ['--summary'] : [];
      const stem = `kestrivo-${summaryCount(count)}-12.34.56.78${grouped ? '-summary' : ''}`;
      for (const [button, flag, extension, type] of formats) {
        const { name, bytes } = await downloaded(() => page.click(button));
        assert.equal(name, `${stem}.${extension}`);
        assert.equal(sha256(bytes), sha256(tool.run(['--seed', seed, ...flag, ...options, '--', count])), name);
        assert.equal(await page.evaluate(() => window.blobTypes.at(-1)), type);
        assert.match(await statusText(), new RegExp(`^${name.replaceAll('.', '\\.')}, .* went to the browser’s downloads`));
      }
    }
    // A roll without gems: its text and JSON, no CSV.
    await h.setGrouped(false);
    for (const [count, what] of [['abc', 'usage'], ['1e9', 'overflow'], ['5.5%', 'typemismatch']]) {
      await roll(count);
      assert.equal(await value('#csv', 'disabled'), true);
      const { name, bytes } = await downloaded(() => page.click('#json'));
      assert.equal(name, `kestrivo-${what}-12.34.56.78.json`);
      assert.equal(sha256(bytes), sha256(tool.run(['--seed', seed, '--json', '--', count])));
    }
  });

  await check('a save is told done once the file is written, and a failure as a failure', async () => {
    await fresh();
    await roll('25');
    // A file chosen in the browser's picker, whose writing ends when the test says so.
    await page.evaluate(() => {
      window.showSaveFilePicker = async (options) => {
        window.picked = options;
        const chunks = [];
        return {
          createWritable: async () => new WritableStream({
            write(chunk) { chunks.push(...chunk); },
            close: () => new Promise((done) => { window.finishWriting = () => { window.written = chunks; done(); }; }),
          }),
        };
      };
    });
    await page.click('#csv');
    await page.waitForFunction(() => typeof window.finishWriting === 'function');
    await sleep(100);
    assert.doesNotMatch(await statusText(), /Saved/);
    await page.evaluate(() => window.finishWriting());
    await waitForStatus(/^Saved kestrivo-25-12\.34\.56\.78\.csv, /);
    assert.deepEqual(await page.evaluate(() => window.picked),
      { suggestedName: 'kestrivo-25-12.34.56.78.csv', types: [{ description: 'CSV table', accept: { 'text/csv': ['.csv'] } }] });
    const written = Buffer.from(await page.evaluate(() => window.written));
    assert.equal(sha256(written), sha256(tool.run(['--seed', seed, '--csv', '--', '25'])));
    for (const [picker, told] of [
      ['async () => ({ createWritable: async () => { throw new DOMException(\'there is no room\', \'QuotaExceededError\'); } })',
        /^Could not save kestrivo-25-12\.34\.56\.78\.txt: there is no room/],
      ['async () => ({ createWritable: async () => new WritableStream({ write() { throw new Error(\'the disk failed\'); } }) })',
        /^Could not save kestrivo-25-12\.34\.56\.78\.txt: the disk failed/],
    ]) {
      await page.evaluate(`window.showSaveFilePicker = ${picker}`);
      await page.click('#text');
      await waitForStatus(told);
      assert.equal(await attribute('#status', 'data-kind'), 'error');
    }
    await page.evaluate(() => { window.showSaveFilePicker = async () => { throw new DOMException('no', 'AbortError'); }; });
    await page.click('#json');
    await waitForStatus(/^Not saved: no file was chosen/);
    await page.evaluate(() => { window.showSaveFilePicker = undefined; });
  });

  await check('recent rolls: the last 20, each a link that rolls it again, kept, and cleared', async () => {
    await fresh();
    for (let count = 1; count <= 22; count++) await roll(String(count));
    await roll('abc'); // no gems: not listed
    await h.setGrouped(true);
    await roll('5'); // grouped: a roll of its own
    await h.setGrouped(false);
    await roll('7'); // again: moves up
    const links = () => page.$$eval('#history-list a', (all) => all.map((a) => [a.getAttribute('href'), a.parentElement.textContent]));
    const listed = await links();
    assert.equal(listed.length, 20);
    assert.deepEqual(listed.slice(0, 3).map(([href]) => href),
      [`?n=7&seed=${seed}`, `?n=5&seed=${seed}&summary=1`, `?n=22&seed=${seed}`]);
    assert.ok(listed[0][1].startsWith(`7 gems, ${summaryTotal('7')[1]} gp — seed ${seed}, `), listed[0][1]);
    assert.match(listed[1][1], /grouped/);
    assert.equal(listed.filter(([href]) => href === `?n=7&seed=${seed}`).length, 1);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('kestrivo.history'))[0]);
    assert.deepEqual(Object.keys(stored).sort(), ['count', 'exactTotal', 'gems', 'grouped', 'seed', 'when']);
    assert.equal(stored.count, '7');
    assert.ok(Math.abs(Date.parse(stored.when) - Date.now()) < 3_600_000);
    await open();
    assert.deepEqual(await links(), listed);
    await page.click('#history-list li:nth-child(2) a');
    await idle();
    assert.equal(await reportText(), tool.report('5', '--summary'));
    assert.equal(search(), `?n=5&seed=${seed}&summary=1`);
    // Followed while a long roll runs, a link takes its place.
    await h.setGrouped(false);
    await fill('#count', '16777215');
    await page.click('#roll');
    await page.waitForFunction(() => /%/.test(document.querySelector('#percent').textContent));
    await page.click('#history-list li:nth-child(3) a');
    await idle();
    assert.equal(await reportText(), tool.report('22'));
    assert.equal(search(), `?n=22&seed=${seed}`);
    await page.click('#clear-history');
    assert.deepEqual(await links(), []);
    await open();
    assert.deepEqual(await links(), []);
    // What else the storage may hold is passed over.
    for (const [held, hrefs] of [
      [JSON.stringify([{ count: '3' }, 5, null, { count: '4', seed: '1:02:03', grouped: false, gems: 4, exactTotal: 12.5, when: 'x' }]),
        ['?n=4&seed=1:02:03']],
      ['{not JSON', []],
    ]) {
      await page.evaluate((text) => localStorage.setItem('kestrivo.history', text), held);
      await open();
      assert.deepEqual((await links()).map(([href]) => href), hrefs);
    }
    await page.evaluate(() => localStorage.clear());
  });

  await check('printing: the whole report under its count and seed, dark on white, no controls', async () => {
    mkdirSync(shotDir, { recursive: true });
    for (const scheme of ['light', 'dark']) {
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      await fresh();
      await roll('100');
      await page.emulateMediaType('print');
      const printed = await page.evaluate(() => {
        const block = document.querySelector('#report');
        const style = getComputedStyle(block);
        return {
          clipped: block.scrollHeight > block.clientHeight + 1 || block.scrollWidth > block.clientWidth + 1,
          color: style.color,
          background: getComputedStyle(document.body).backgroundColor,
          heading: document.querySelector('#report-title').textContent,
          controls: [...document.querySelectorAll('button, input, progress, #status, #history')]
            .filter((e) => e.getClientRects().length > 0).map((e) => e.id),
        };
      });
      assert.equal(printed.clipped, false);
      assert.equal(printed.color, 'rgb(0, 0, 0)');
      assert.equal(printed.background, 'rgb(255, 255, 255)');
      assert.equal(printed.heading, `100 gems, seed ${seed}`);
      assert.deepEqual(printed.controls, []);
      await page.screenshot({ path: join(shotDir, `print-${scheme}.png`), fullPage: true });
      if (scheme === 'light') {
        await page.pdf({ path: join(shotDir, 'print.pdf'), format: 'A4' });
        // 101 lines do not fit one page at any legible size: a cut report printed one.
        const pages = readFileSync(join(shotDir, 'print.pdf'), 'latin1').match(/\/Type\s*\/Page\b/g) ?? [];
        assert.ok(pages.length >= 2, `${pages.length} pages`);
      }
      await page.emulateMediaType(null);
    }
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  });

  await check('a new roll clears the old report at once; Roll or Enter while it runs does nothing', async () => {
    await fresh();
    await roll('25');
    await fill('#count', '1000000');
    await page.click('#roll');
    assert.equal(await reportText(), '');
    assert.equal(await page.$eval('#report-title', (e) => e.textContent), 'Report');
    assert.equal(await value('#copy', 'disabled'), true);
    assert.equal(await attribute('#roll', 'aria-pressed'), null);
    // A double click, a late third click and Enter: the roll goes on.
    await sleep(30);
    await page.click('#roll');
    await sleep(100);
    await page.click('#roll');
    await page.focus('#count');
    await page.keyboard.press('Enter');
    await idle();
    assert.ok((await statusText()).startsWith(totalSentence('1000000')), await statusText());
    const lines = tool.report('1000000').split('\r\n');
    assert.equal(await reportText(), `${lines[lines.length - 2]}\r\n`);
  });

  await check('Cancel and Esc stop a roll and clear it; the module is fetched and compiled once', async () => {
    const fetched = [];
    const count = (request) => { if (request.url().endsWith('/kestrivo.wasm')) fetched.push(request.url()); };
    await page.setCacheEnabled(false);
    page.on('request', count);
    await fresh();
    for (const how of ['button', 'Escape']) {
      await fill('#count', '16777215');
      await page.click('#roll');
      await page.waitForFunction(() => /%/.test(document.querySelector('#percent').textContent));
      if (how === 'button') await page.click('#cancel');
      else await page.keyboard.press('Escape');
      await waitForStatus(/^Cancelled\. Nothing was rolled\./);
      assert.equal(await reportText(), '');
      assert.equal(search(), '');
      assert.equal(await value('#cancel', 'disabled'), true);
    }
    await roll('25');
    assert.equal(await reportText(), tool.report('25'));
    page.off('request', count);
    await page.setCacheEnabled(true);
    assert.equal(fetched.length, 1);
  });

  await check('the live region speaks at the start and the end; progress in a bar with a percentage', async () => {
    await fresh();
    await fill('#count', '1000000');
    await fill('#seed', seed);
    await page.evaluate(() => {
      window.spoken = [];
      window.shares = [];
      new MutationObserver(() => window.spoken.push(document.querySelector('#status').textContent))
        .observe(document.querySelector('#status'), { childList: true, characterData: true, subtree: true });
      new MutationObserver(() => window.shares.push([document.querySelector('#percent').textContent, document.querySelector('#progress').value]))
        .observe(document.querySelector('#percent'), { childList: true, characterData: true, subtree: true });
    });
    await page.click('#roll');
    await idle();
    const { spoken, shares } = await page.evaluate(() => ({ spoken: window.spoken, shares: window.shares }));
    assert.deepEqual(spoken, ['Rolling… Esc or Cancel stops it.', await statusText()]);
    const percents = shares.map(([text]) => /^(\d+)%/.exec(text)?.[1]).filter(Boolean).map(Number);
    assert.ok(percents.some((share) => share > 0 && share < 100), JSON.stringify(shares));
    assert.deepEqual(percents, [...percents].sort((a, b) => a - b));
    assert.equal(await page.$eval('#progress-row', (e) => e.hidden), true);
  });

  await check('the origin\'s private files: only those of the roll on screen; a closed tab\'s go', async () => {
    await fresh();
    await roll('1000000');
    assert.equal((await privateFiles()).length, 1, (await privateFiles()).join(' '));
    await downloaded(() => page.click('#json'));
    assert.ok((await privateFiles()).length <= 2);
    await downloaded(() => page.click('#csv'));
    assert.ok((await privateFiles()).length <= 2);
    await roll('25');
    assert.deepEqual(await privateFiles(), []);
    // Another tab's report stays while it is open, and goes once it is closed.
    const other = await openPage(browser, origin, run.downloads);
    await other.open();
    await other.roll('1000000');
    const its = await other.privateFiles();
    assert.equal(its.length, 1);
    await open();
    await sleep(200);
    assert.deepEqual(await privateFiles(), its);
    await other.page.close();
    await open();
    await page.waitForFunction(async () => {
      for await (const name of (await navigator.storage.getDirectory()).keys()) if (name) return false;
      return true;
    }, { timeout: 10_000, polling: 100 });
  });

  await check('opened from a file, the page says it must be served, and how', async () => {
    const local = await browser.newPage();
    const folder = resolve(h.pageDir);
    await local.goto(`file://${folder}/index.html`);
    const note = await local.$eval('#served', (e) => ({ hidden: e.hidden, text: e.textContent }));
    assert.equal(note.hidden, false);
    assert.ok(note.text.includes(`python3 -m http.server -d "${folder}/" 8000`), note.text);
    assert.equal(await local.$$eval('button:not(:disabled), input:not(:disabled)', (all) => all.length), 0);
    await local.close();
  });

  await check('Copy copies the report\'s bytes exactly, on an insecure origin too, or says it could not', async () => {
    await open('', insecure);
    await roll('25');
    await page.click('#copy');
    await waitForStatus(/^Copied the report/);
    assert.equal(await clipboard(), tool.report('25'));
    await page.evaluate(() => { document.execCommand = () => false; });
    await page.click('#copy');
    await waitForStatus(/^Could not copy the report/);
    assert.equal(await attribute('#status', 'data-kind'), 'error');
  });

  await check('the status gives the exact total in full, never the report\'s overflow mark', async () => {
    await fresh();
    for (const [count, differs] of [['25', false], ['1', false], ['100000', true], ['1000000', true]]) {
      await roll(count);
      assert.ok((await statusText()).startsWith(`${totalSentence(count)}, rolled in `), await statusText());
      assert.doesNotMatch(await statusText(), /%/);
      // Where the report's total line is another figure, the status says why.
      assert.equal((await statusText()).includes('last line differs'), differs, await statusText());
    }
  });

  await check('errors are errors: marked, styled, the tool\'s report, and plain words', async () => {
    await fresh();
    for (const [count, words] of [
      ['1e9', '“1e9” is too large: at most 16,777,215 gems.'],
      ['16777216', '“16777216” is too large: at most 16,777,215 gems.'],
      ['-1E39', '“-1E39” is too far below zero to read: the count is a number from 1 to 16,777,215.'],
      ['5.5%', '“5.5%” does not fit its type mark:'],
      ['abc', '“abc” is no count of at least 1:'],
      ['', 'No count: write the number of gems, from 1 to 16,777,215.'],
    ]) {
      await roll(count);
      assert.equal(await reportText(), tool.report(count), count);
      assert.equal(await attribute('#count', 'aria-invalid'), 'true', count);
      assert.equal(await attribute('#status', 'data-kind'), 'error', count);
      assert.ok((await statusText()).startsWith(words), await statusText());
      assert.equal(await page.$eval('#report', (e) => e.classList.contains('error')), true);
    }
    await roll('25');
    assert.equal(await attribute('#count', 'aria-invalid'), null);
    assert.equal(await attribute('#status', 'data-kind'), 'note');
  });

  await check('the report is a named region; contrast of text and borders in both schemes', async () => {
    await fresh();
    await roll('25');
    const snapshot = await page.accessibility.snapshot();
    const regions = [];
    const walk = (node) => { if (node.role === 'region') regions.push(node.name); node.children?.forEach(walk); };
    walk(snapshot);
    assert.ok(regions.includes(`25 gems, seed ${seed}`), JSON.stringify(regions));
    for (const scheme of ['light', 'dark']) {
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      for (const count of ['1e9', '25']) {
        await fresh();
        await roll(count);
        await fill('#seed', ''); // the placeholder shows
        const low = await page.evaluate(contrastFaults);
        assert.deepEqual(low, [], `${scheme}, ${count}`);
      }
      await page.screenshot({ path: join(shotDir, `page-${scheme}.png`), fullPage: true });
    }
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    // From a small phone to a wide screen nothing sticks out sideways: a long line of the
    // report scrolls within its block.
    await roll('25');
    await page.click('#grouped');
    await idle();
    for (const width of [320, 390, 768, 1920]) {
      await page.setViewport({ width, height: 800 });
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, `${width} px`);
      // ... and keeps each line of the summary whole, its columns in line.
      assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#report')).whiteSpace),
        'pre', `${width} px`);
    }
    await page.click('#grouped');
    await idle();
    await page.setViewport({ width: 390, height: 844 });
    await roll('25');
    await page.click('#grouped');
    await idle();
    await page.screenshot({ path: join(shotDir, 'page-phone.png'), fullPage: true });
    await page.setViewport({ width: 1280, height: 800 });
  });
}

// Runs in the page: every text below 4.5:1 against what lies behind it, and every border
// of a control below 3:1, as `what: ratio`. Disabled controls are left out, as the rule
// does.
function contrastFaults() {
  const rgb = (text) => text.match(/[\d.]+/g).map(Number);
  const luminance = ([r, g, b]) => {
    const linear = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const ratio = (a, b) => {
    const [dark, light] = [luminance(rgb(a)), luminance(rgb(b))].sort((x, y) => x - y);
    return (light + 0.05) / (dark + 0.05);
  };
  const behind = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const colour = getComputedStyle(e).backgroundColor;
      if (rgb(colour)[3] !== 0) return colour;
    }
    return 'rgb(255, 255, 255)';
  };
  const faults = [];
  const name = (e) => e.id || e.tagName.toLowerCase();
  const visible = (e) => e.getClientRects().length > 0 && !e.disabled && !e.closest('[hidden]');
  for (const e of document.querySelectorAll('h1, h2, header p, label, small, #status, #offer, #report, footer p, button, a, li, #history-empty, #percent')) {
    if (!visible(e)) continue;
    const r = ratio(getComputedStyle(e).color, behind(e));
    if (r < 4.5) faults.push(`text of ${name(e)}: ${r.toFixed(2)}`);
  }
  for (const e of document.querySelectorAll('input, button, #report')) {
    if (!visible(e)) continue;
    const r = ratio(getComputedStyle(e).borderTopColor, behind(e.parentElement));
    if (r < 3) faults.push(`border of ${name(e)}: ${r.toFixed(2)}`);
  }
  const seedField = document.querySelector('#seed');
  const placeholder = ratio(getComputedStyle(seedField, '::placeholder').color, behind(seedField));
  if (placeholder < 4.5) faults.push(`placeholder: ${placeholder.toFixed(2)}`);
  return faults;
}
