// The page: reads the two fields, runs the tool in a worker with the arguments the
// command line would take, and shows its report as the tool writes it.

const shownLines = 100_001; // 100,000 gem lines and the total line
const seedForm = /^([01]?\d|2[0-3]):[0-5]\d:[0-5]\d(\.\d\d)?$/;

const $ = (id) => document.getElementById(id);
const form = $('roll-form');
const countField = $('count');
const seedField = $('seed');
const rollButton = $('roll');
const copyButton = $('copy');
const jsonButton = $('json');
const status = $('status');
const block = $('report');
const offer = $('offer');
const offerText = $('offer-text');
const offerButton = $('offer-button');

let worker = null;
let running = null; // { resolve, reject } of the roll in the worker
let lastRoll = null; // { count, seed, text }
let offered = null; // { result, name }: a report offered as a file
let lastSaved = null; // the private file of the last JSON document saved

function startWorker() {
  worker = new Worker('worker.js', { type: 'module' });
  worker.onmessage = ({ data }) => {
    if (data.progress) {
      const megabytes = (data.progress.size / 1e6).toFixed(0);
      say(`Rolling… ${data.progress.lines.toLocaleString('en')} lines, ${megabytes} MB so far. ` +
        'Cancel stops it.');
    } else if (data.result) {
      running?.resolve(data.result);
    } else {
      running?.reject(new Error(data.failure));
    }
  };
  worker.onerror = (event) => running?.reject(new Error(event.message));
}

function runTool(args) {
  return new Promise((resolve, reject) => {
    running = { resolve, reject };
    const keep = [offered?.result.spillName, lastSaved].filter(Boolean);
    worker.postMessage({ args, spillName: `report-${Date.now()}.dat`, keep });
  }).finally(() => {
    running = null;
  });
}

function cancel() {
  worker.terminate();
  running?.reject(new Error('cancelled'));
  startWorker();
}

// The time of day now, as the tool reads its clock: hundredths cut, not rounded.
function timeNow() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${now.getHours()}:${two(now.getMinutes())}:${two(now.getSeconds())}` +
    `.${two(Math.floor(now.getMilliseconds() / 10))}`;
}

// The seed to roll with, or null after telling the user what is wrong with it.
function chosenSeed() {
  const typed = seedField.value.trim();
  if (typed === '') return { seed: timeNow(), typed: false };
  if (seedForm.test(typed)) return { seed: typed, typed: true };
  seedField.setAttribute('aria-invalid', 'true');
  say(`“${typed}” is not a time of day. Write the seed as hours (0 to 23), minutes and ` +
    'seconds (00 to 59) with colons between them, and if you like a point and two digits ' +
    'of hundredths, such as 12:34:56.78 or 3:57:49; or leave it blank to roll with the ' +
    'time now. Nothing was rolled.', 'error');
  // The report below no longer answers the fields above.
  block.textContent = '';
  copyButton.disabled = true;
  lastRoll = null;
  clearOffer();
  seedField.focus();
  return null;
}

function say(text, kind = 'note') {
  status.textContent = text;
  status.dataset.kind = kind;
}

function setRunning(on) {
  rollButton.textContent = on ? 'Cancel' : 'Roll';
  rollButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  jsonButton.disabled = on;
  form.setAttribute('aria-busy', on ? 'true' : 'false');
}

function sizeText(bytes) {
  if (bytes < 1e3) return `${bytes} bytes`;
  if (bytes < 1e6) return `${(bytes / 1e3).toFixed(1)} kB`;
  if (bytes < 1e9) return `${(bytes / 1e6).toFixed(1)} MB`;
  return `${(bytes / 1e9).toFixed(2)} GB`;
}

function fileName(count, seed, extension) {
  const safeCount = count.trim().replace(/[^0-9A-Za-z.&%!#+-]+/g, '_') || 'none';
  return `kestrivo-${safeCount}-${seed.replace(/[:.]/g, '')}.${extension}`;
}

async function blobOf(result) {
  if (result.bytes) return new Blob([result.bytes]);
  if (result.blob) return result.blob;
  const directory = await navigator.storage.getDirectory();
  return (await directory.getFileHandle(result.spillName)).getFile();
}

function save(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

// A report too large to show, offered as a file; its size is shown before it starts.
function offerDownload(result, name, what) {
  offered = { result, name };
  offerText.textContent = `${what} ${name}, ${sizeText(result.size)}` +
    (result.spillName ? ', kept in this site’s private storage.' : ', kept in memory.');
  offer.hidden = false;
}

function clearOffer() {
  offered = null;
  offer.hidden = true;
}

async function roll() {
  if (running) {
    cancel();
    return;
  }
  seedField.removeAttribute('aria-invalid');
  const choice = chosenSeed();
  if (!choice) return;
  const count = countField.value;
  clearOffer();
  copyButton.disabled = true;
  lastRoll = null;
  setRunning(true);
  say('Rolling… Cancel stops it.');
  try {
    const result = await runTool(['--seed', choice.seed, '--', count]);
    show(result, count, choice);
  } catch (failure) {
    if (failure.message === 'cancelled') say('Cancelled. Nothing was rolled.');
    else say(`The roll failed: ${failure.message}`, 'error');
  } finally {
    setRunning(false);
  }
}

// Puts the report into the block. A long one goes in runs of lines that the browser lays
// out only when they scroll into view; the block's text stays the report's, byte for byte.
const linesPerRun = 1000;
function showText(text) {
  if (text.length < 100_000) {
    block.textContent = text;
    return;
  }
  const runs = document.createDocumentFragment();
  let from = 0;
  while (from < text.length) {
    let to = from;
    let lines = 0;
    while (lines < linesPerRun && to < text.length) {
      const end = text.indexOf('\n', to);
      to = end === -1 ? text.length : end + 1;
      lines++;
    }
    const run = document.createElement('span');
    run.className = 'run';
    run.style.containIntrinsicBlockSize = `auto ${lines * 1.35}em`;
    run.textContent = text.slice(from, to);
    runs.append(run);
    from = to;
  }
  block.replaceChildren(runs);
}

// What the report comes to, in a sentence: the total of a gem report, or what the tool
// answered instead.
function summary(text, result) {
  const lines = text.split('\r\n');
  const last = lines[lines.length - 2] ?? '';
  if (/^ *%?-?[\d,.]+ gp$/.test(last)) {
    const gems = lines.length - 2;
    return `${gems.toLocaleString('en')} ${gems === 1 ? 'gem' : 'gems'} worth ${last.trim()} ` +
      `in all, rolled in ${result.milliseconds.toFixed(0)} ms.`;
  }
  if (text.startsWith('Usage:')) return 'No count of at least 1: the tool shows how to use it.';
  return 'The tool could not read the count: its error report is below.';
}

function show(result, count, choice) {
  const seedNote = choice.typed
    ? `Seed ${choice.seed}.`
    : `Seed ${choice.seed}, the time now: type it as the seed to roll the same again.`;
  if (result.bytes) {
    const text = new TextDecoder().decode(result.bytes);
    if (result.lines <= shownLines) {
      showText(text);
      lastRoll = { count, seed: choice.seed, text };
      copyButton.disabled = false;
      say(`${summary(text, result)} ${seedNote}`);
      return;
    }
  }
  // Too long to show: the total line, and the whole report as a file.
  const lines = result.tail.split('\r\n');
  block.textContent = `${lines[lines.length - 2] ?? ''}\r\n`;
  lastRoll = { count, seed: choice.seed, text: null };
  say(`${(result.lines - 1).toLocaleString('en')} gems, rolled in ` +
    `${(result.milliseconds / 1000).toFixed(1)} s: too many to show, so the block shows ` +
    `their total, and the whole report is ready to download. ${seedNote}`);
  offerDownload(result, fileName(count, choice.seed, 'txt'), 'The report');
  offerButton.focus();
}

async function downloadJson() {
  seedField.removeAttribute('aria-invalid');
  const count = countField.value;
  let seed = lastRoll?.count === count && seedField.value.trim() === '' ? lastRoll.seed : null;
  if (seed === null) {
    const choice = chosenSeed();
    if (!choice) return;
    seed = choice.seed;
  }
  setRunning(true);
  say('Rolling the JSON document… Cancel stops it.');
  try {
    const result = await runTool(['--seed', seed, '--json', '--', count]);
    const name = fileName(count, seed, 'json');
    if (!result.blob) {
      // In memory or in the private storage: the Download JSON press starts the download.
      save(result.bytes ? new Blob([result.bytes], { type: 'application/json' }) : await blobOf(result), name);
      lastSaved = result.spillName ?? null;
      say(`Saved ${name}, ${sizeText(result.size)}, seed ${seed}.`);
    } else {
      offerDownload(result, name, 'The JSON document');
      say(`The JSON document of seed ${seed} is ready to download.`);
      offerButton.focus();
    }
  } catch (failure) {
    if (failure.message === 'cancelled') say('Cancelled. Nothing was saved.');
    else say(`The roll failed: ${failure.message}`, 'error');
  } finally {
    setRunning(false);
  }
}

async function copyReport() {
  if (!lastRoll?.text) return;
  try {
    await navigator.clipboard.writeText(lastRoll.text);
  } catch {
    // Without the asynchronous clipboard (an insecure origin), select and copy.
    const range = document.createRange();
    range.selectNodeContents(block);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    document.execCommand('copy');
  }
  say(`Copied the report, ${sizeText(lastRoll.text.length)}, to the clipboard.`);
}

form.addEventListener('submit', (event) => {
  event.preventDefault();
  roll();
});
copyButton.addEventListener('click', copyReport);
jsonButton.addEventListener('click', downloadJson);
offerButton.addEventListener('click', async () => {
  if (!offered) return;
  save(await blobOf(offered.result), offered.name);
  say(`Downloading ${offered.name}.`);
});
seedField.addEventListener('input', () => seedField.removeAttribute('aria-invalid'));

startWorker();
