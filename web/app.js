// The page: reads the fields, runs the tool in a worker with the arguments the command
// line would take, and shows its report as the tool writes it. Each roll first asks the
// tool for its --json --summary document, which is small at any count: it gives the
// number of gems (for the progress bar and the file names) and the exact total.
import * as files from './files.js';
import * as store from './store.js';
import * as view from './view.js';
import * as words from './words.js';

const shownLines = 100_001; // 100,000 gem lines and the total line

const $ = (id) => document.getElementById(id);
const form = $('roll-form');
const countField = $('count');
const seedField = $('seed');
const groupedSwitch = $('grouped');
const rollButton = $('roll');
const cancelButton = $('cancel');
const status = $('status');
const progressRow = $('progress-row');
const progress = $('progress');
const percent = $('percent');
const title = $('report-title');
const offer = $('offer');
const block = $('report');
const historyList = $('history-list');
const clearButton = $('clear-history');
const tools = { copy: $('copy'), link: $('copy-link'), text: $('text'), json: $('json'), csv: $('csv') };

const formats = {
  text: { extension: 'txt', type: 'text/plain;charset=utf-8', flag: null, extraLines: 1, what: 'Report' },
  json: { extension: 'json', type: 'application/json', flag: '--json', extraLines: 2, what: 'JSON document' },
  csv: { extension: 'csv', type: 'text/csv', flag: '--csv', extraLines: 1, what: 'CSV table' },
};

// Compiled once: a worker started after a Cancel gets the same module.
const modulePromise = compileTool();
async function compileTool() {
  const response = await fetch('kestrivo.wasm');
  if (!response.ok) throw new Error(`kestrivo.wasm could not be fetched (HTTP ${response.status})`);
  try {
    return await WebAssembly.compileStreaming(response.clone());
  } catch {
    // A server that does not name the type application/wasm.
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

let worker = null;
let running = null; // { resolve, reject, expected } of the run in the worker
let busy = false;
let stopped = false; // Cancel was asked for the run going on, or about to start
let rolling = null; // what the roll going on was asked for
let pending = null; // a roll to make once the run going on has ended
let shown = null; // the roll on screen: { count, seed, typed, grouped, facts, result, text }

function startWorker() {
  worker = new Worker('worker.js', { type: 'module' });
  worker.onmessage = ({ data }) => {
    if (data.progress) showProgress(data.progress);
    else if (data.result) running?.resolve(data.result);
    else running?.reject(new Error(data.failure));
  };
  worker.onerror = (event) => running?.reject(new Error(event.message));
}

// One run of the tool; `expected` is the number of lines it will write, 0 if unknown.
// Only a long report may need a file: a short one, or an answer without gems, stays in
// memory.
const linesInMemory = 20_000;
async function runTool(args, expected = 0) {
  const module = await modulePromise;
  if (stopped) throw new Error('cancelled');
  showProgress({ lines: 0, size: 0 }, expected);
  return new Promise((resolve, reject) => {
    running = { resolve, reject, expected };
    const spillName = expected > linesInMemory ? files.spillName() : null;
    worker.postMessage({ module, args, spillName });
  }).finally(() => {
    running = null;
  });
}

function showProgress({ lines, size }, expected = running?.expected ?? 0) {
  const megabytes = `${(size / 1e6).toFixed(0)} MB`;
  if (expected > 0) {
    const share = Math.min(1, lines / expected);
    progress.max = 1;
    progress.value = share;
    percent.textContent = `${Math.floor(share * 100)}%${size ? `, ${megabytes}` : ''}`;
  } else {
    progress.removeAttribute('value');
    percent.textContent = size ? megabytes : '';
  }
}

function cancel() {
  if (!busy) return;
  stopped = true;
  worker.terminate();
  running?.reject(new Error('cancelled'));
  startWorker();
}

function say(text, kind = 'note') {
  status.textContent = text;
  status.dataset.kind = kind;
}

function setBusy(on) {
  busy = on;
  stopped = false;
  form.setAttribute('aria-busy', String(on));
  rollButton.setAttribute('aria-disabled', String(on));
  if (!on && document.activeElement === cancelButton) rollButton.focus();
  cancelButton.disabled = !on;
  progressRow.hidden = !on;
  enableTools();
}

function enableTools() {
  const text = Boolean(shown?.text);
  tools.copy.disabled = busy || !text;
  tools.link.disabled = busy || !shown;
  tools.text.disabled = busy || !shown;
  tools.json.disabled = busy || !shown;
  tools.csv.disabled = busy || !shown?.facts.gems;
}

// The time of day now, as the tool reads its clock: hundredths cut, not rounded.
function timeNow() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${now.getHours()}:${two(now.getMinutes())}:${two(now.getSeconds())}` +
    `.${two(Math.floor(now.getMilliseconds() / 10))}`;
}

// The old report leaves the screen, and its files the private storage.
function clearShown() {
  shown = null;
  block.replaceChildren();
  block.classList.remove('error');
  title.textContent = 'Report';
  offer.hidden = true;
  countField.removeAttribute('aria-invalid');
  enableTools();
  return files.dropFiles();
}

// Rolls what the fields ask for.
function rollFields() {
  const typed = seedField.value.trim();
  seedField.removeAttribute('aria-invalid');
  if (typed !== '' && !words.isSeed(typed)) {
    if (busy) return;
    clearShown();
    seedField.setAttribute('aria-invalid', 'true');
    say(words.seedProblem(typed), 'error');
    history.replaceState(null, '', location.pathname);
    seedField.focus();
    return;
  }
  roll({ count: countField.value, seed: typed || timeNow(), typed: typed !== '', grouped: groupedSwitch.checked });
}

// What a roll is asked for, without what came of it.
const askOf = ({ count, seed, typed, grouped }) => ({ count, seed, typed, grouped });

// The tool's command line for a roll, with the flags of the form wanted.
const argumentsOf = ({ count, seed, grouped }, ...flags) =>
  ['--seed', seed, ...flags, ...(grouped ? ['--summary'] : []), '--', count];

async function roll(asked) {
  if (busy) return;
  setBusy(true);
  rolling = asked;
  const dropped = clearShown();
  say('Rolling… Esc or Cancel stops it.');
  try {
    await dropped;
    // The summary's JSON is small at any count, and tells the count and exact total first.
    const probe = await runTool(argumentsOf({ ...asked, grouped: true }, '--json'));
    const facts = words.factsOf(new TextDecoder().decode(probe.bytes));
    const expected = asked.grouped || !facts.gems ? 0 : facts.gems + 1;
    const result = await runTool(argumentsOf(asked), expected);
    present({ ...askOf(asked), facts, result });
  } catch (failure) {
    history.replaceState(null, '', location.pathname);
    if (failure.message !== 'cancelled') say(`The roll failed: ${failure.message}`, 'error');
    else if (!pending) say('Cancelled. Nothing was rolled.');
    files.dropFiles();
  } finally {
    rolling = null;
    setBusy(false);
    rollPending();
  }
}

function rollPending() {
  const next = pending;
  pending = null;
  if (next) roll(next);
}

function present(roll) {
  const { result, facts } = roll;
  shown = roll;
  title.textContent = view.heading(roll);
  if (result.bytes && result.lines <= shownLines) {
    roll.text = new TextDecoder().decode(result.bytes);
    block.replaceChildren(view.reportNodes(roll.text));
  } else {
    // Too long to show: the total line, and the whole report as a file.
    const lines = result.tail.split('\r\n');
    block.textContent = `${lines[lines.length - 2] ?? ''}\r\n`;
    offer.textContent = `${words.whole(facts.gems)} gem lines are too many to show: the block ` +
      `shows the report's total line, and Download text saves the whole report, ` +
      `${words.sizeText(result.size)}, ` +
      (result.spillName ? 'kept in this site’s private storage.' : 'kept in memory.');
    offer.hidden = false;
  }
  enableTools();
  history.replaceState(null, '', words.linkQuery(roll));
  if (facts.error) {
    countField.setAttribute('aria-invalid', 'true');
    block.classList.add('error');
    say(words.countProblem(roll.count, facts.error), 'error');
    return;
  }
  const seedNote = roll.typed ? `Seed ${roll.seed}.`
    : `Seed ${roll.seed}, the time now: the page’s address, or Copy link, repeats this roll.`;
  say(`${words.totalSentence(facts)}, rolled in ${words.duration(result.milliseconds)}. ` +
    `${words.sumNote(roll.grouped ? '' : result.tail, facts)}${seedNote}`);
  store.addRoll({ count: roll.count, seed: roll.seed, grouped: roll.grouped, gems: facts.gems,
    exactTotal: facts.exactTotal, when: new Date().toISOString() });
  showHistory();
  if (!offer.hidden) tools.text.focus();
}

// Saves the roll on screen in one of the formats, each the tool's bytes for its options.
async function save(kind) {
  const roll = shown;
  const format = formats[kind];
  if (busy || !roll || (kind === 'csv' && !roll.facts.gems)) return;
  const name = words.fileName(roll, format.extension);
  const target = await files.chooseFile(name, format.type, format.what);
  if (target === 'declined') {
    say(`Not saved: no file was chosen for ${name}.`);
    return;
  }
  const result = format.flag ? await makeFile(roll, format, name) : roll.result;
  if (!result) return;
  try {
    const blob = await files.blobOf(result, format.type);
    if (target) {
      await files.writeFile(target, blob);
      if (format.flag) files.removeFile(result.spillName);
      say(`Saved ${name}, ${words.sizeText(blob.size)}.`);
    } else {
      files.download(blob, name);
      say(`${name}, ${words.sizeText(blob.size)}, went to the browser’s downloads, which ` +
        'show when it is saved.');
    }
  } catch (failure) {
    say(`Could not save ${name}: ${failure.message}`, 'error');
  }
}

// Runs the tool for a JSON or CSV file of the roll on screen.
async function makeFile(roll, format, name) {
  setBusy(true);
  say(`Making ${name}… Esc or Cancel stops it.`);
  try {
    await files.dropFiles([roll.result.spillName]);
    const expected = roll.grouped ? 0 : roll.facts.gems + format.extraLines;
    return await runTool(argumentsOf(roll, format.flag), expected);
  } catch (failure) {
    if (failure.message === 'cancelled') say('Cancelled. Nothing was saved.');
    else say(`Could not make ${name}: ${failure.message}`, 'error');
    files.dropFiles([roll.result.spillName]);
    return null;
  } finally {
    setBusy(false);
    rollPending();
  }
}

async function copy(text, what) {
  if (await files.copyText(text)) {
    say(`Copied ${what} to the clipboard.`);
  } else {
    say(`Could not copy ${what}: this browser did not let the page use the clipboard. ` +
      'Select it and copy it yourself.', 'error');
  }
}

function showHistory() {
  const items = store.rolls().map(view.historyItem);
  historyList.replaceChildren(...items);
  clearButton.disabled = items.length === 0;
  $('history-empty').hidden = items.length > 0;
}

// Takes the roll of an address into the fields, and rolls it.
function rollLinked(linked) {
  countField.value = linked.count;
  seedField.value = linked.seed;
  groupedSwitch.checked = linked.grouped;
  rollFields();
}

form.addEventListener('submit', (event) => {
  event.preventDefault();
  rollFields();
});
cancelButton.addEventListener('click', cancel);
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && busy) {
    event.preventDefault();
    cancel();
  }
});
groupedSwitch.addEventListener('change', () => {
  const grouped = groupedSwitch.checked;
  store.setGrouped(grouped);
  // The roll on screen, or the one going on, shown the other way: the same gems, grouped
  // or one by one. A roll going on starts again; a file being made is finished first.
  if (rolling) {
    pending = { ...askOf(rolling), grouped };
    cancel();
  } else if (shown) {
    pending = { ...askOf(shown), typed: true, grouped };
    if (!busy) rollPending();
  }
});
tools.copy.addEventListener('click', () => shown?.text && copy(shown.text, 'the report'));
tools.link.addEventListener('click', () => copy(location.href, 'the link to this roll'));
for (const kind of ['text', 'json', 'csv']) tools[kind].addEventListener('click', () => save(kind));
historyList.addEventListener('click', (event) => {
  const link = event.target.closest('a');
  if (!link || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
  event.preventDefault();
  const linked = words.rollOfQuery(new URL(link.href).search);
  if (!busy) {
    rollLinked(linked);
  } else if (rolling) {
    // Another roll asked for by name: the one going on gives way to it.
    countField.value = linked.count;
    seedField.value = linked.seed;
    groupedSwitch.checked = linked.grouped;
    pending = { ...linked, typed: true };
    cancel();
  }
});
clearButton.addEventListener('click', () => {
  store.clearRolls();
  showHistory();
  say('The list of recent rolls is cleared.');
});
window.addEventListener('storage', (event) => {
  if (store.isHistoryKey(event.key)) showHistory();
});
countField.addEventListener('input', () => countField.removeAttribute('aria-invalid'));
seedField.addEventListener('input', () => seedField.removeAttribute('aria-invalid'));
modulePromise.catch((failure) => say(`The tool could not be loaded: ${failure.message}`, 'error'));

startWorker();
files.claimFiles();
showHistory();
const linked = words.rollOfQuery(location.search);
groupedSwitch.checked = linked ? linked.grouped : store.grouped();
if (linked) rollLinked(linked);
