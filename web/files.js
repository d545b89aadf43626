// Files and the clipboard: the reports this tab keeps in the origin's private file system,
// saving a report as a file, and copying text exactly.

const tab = Math.random().toString(36).slice(2, 10);
const tabLock = (id) => `kestrivo-tab-${id}`;
let serial = 0;
const mine = new Set(); // the names of this tab's report files, made or about to be

// The name of the next report file that this tab's worker writes: report-<tab>-<n>.dat.
export function spillName() {
  if (!navigator.storage?.getDirectory) return null; // not a secure origin: Blobs serve
  const name = `report-${tab}-${++serial}.dat`;
  mine.add(name);
  return name;
}

// A tab holds a lock while it is open; a report file whose tab holds none is left from a
// tab since closed, and goes, at the next visit and at each roll. A page that is left
// lets go of its lock at once (and takes it again should the browser bring it back).
let release = null;
function holdLock() {
  if (release) return Promise.resolve();
  return new Promise((granted) => {
    navigator.locks.request(tabLock(tab), () => new Promise((done) => {
      release = done;
      granted();
    }));
  });
}

let claiming = null;
export function claimFiles() {
  claiming ??= claim();
  return claiming;
}

async function claim() {
  if (!navigator.locks || !navigator.storage?.getDirectory) return;
  addEventListener('pagehide', () => {
    release?.();
    release = null;
  });
  addEventListener('pageshow', (event) => {
    if (event.persisted) holdLock();
  });
  await holdLock();
  await removeFiles(await closedTabs());
}

async function closedTabs() {
  if (!navigator.locks) return () => false;
  const { held } = await navigator.locks.query();
  const open = new Set(held.map((lock) => lock.name));
  return (id) => id !== tab && !open.has(tabLock(id));
}

// Removes this tab's report files but those named in `keep`, once the roll they belonged
// to leaves the screen; a file still open in a worker just stopped goes next time. Those
// of closed tabs go meanwhile.
export async function dropFiles(keep = []) {
  await claimFiles().catch(() => {});
  closedTabs().then(removeFiles, () => {});
  const doomed = [...mine].filter((name) => !keep.includes(name));
  if (doomed.length === 0) return;
  const directory = await navigator.storage.getDirectory().catch(() => null);
  if (!directory) return;
  await Promise.all(doomed.map((name) => directory.removeEntry(name).then(
    () => mine.delete(name),
    (failure) => failure.name === 'NotFoundError' && mine.delete(name))));
}

async function removeFiles(doomed) {
  if (!navigator.storage?.getDirectory) return;
  try {
    const directory = await navigator.storage.getDirectory();
    for await (const name of directory.keys()) {
      const id = /^report-([^-]*)-/.exec(name)?.[1] ?? '';
      if (name.startsWith('report-') && doomed(id, name)) await directory.removeEntry(name).catch(() => {});
    }
  } catch {
    // no private file system here: nothing was kept in it
  }
}

export async function removeFile(name) {
  if (!name) return;
  const directory = await navigator.storage.getDirectory();
  await directory.removeEntry(name).then(() => mine.delete(name), () => {});
}

export async function blobOf(result, type) {
  if (result.bytes) return new Blob([result.bytes], { type });
  if (result.blob) return new Blob([result.blob], { type });
  const directory = await navigator.storage.getDirectory();
  const file = await (await directory.getFileHandle(result.spillName)).getFile();
  return new Blob([file], { type });
}

// Asks where to save, where the browser lets the page write the file itself: a handle,
// null where it does not (then the browser's downloads take the file), or 'declined'.
export async function chooseFile(name, type, description) {
  if (typeof window.showSaveFilePicker !== 'function') return null;
  const extension = name.slice(name.lastIndexOf('.'));
  try {
    return await window.showSaveFilePicker({
      suggestedName: name,
      types: [{ description, accept: { [type.split(';')[0]]: [extension] } }],
    });
  } catch (failure) {
    if (failure.name === 'AbortError') return 'declined';
    return null; // the picker refused (no user gesture left, say): the downloads serve
  }
}

// Writes the blob to the chosen file: resolves once the file is written and closed.
export async function writeFile(handle, blob) {
  const writable = await handle.createWritable();
  await blob.stream().pipeTo(writable);
}

// Hands the blob to the browser's downloads; the page cannot tell when they have it.
export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

// Copies exactly `text`, line ends and all; true once the clipboard has it. Without the
// asynchronous clipboard (an insecure origin) the copy command does, with the text set in
// its event rather than taken from a selection, which would lose the last line end.
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    let set = false;
    const put = (event) => {
      event.clipboardData.setData('text/plain', text);
      event.preventDefault();
      set = true;
    };
    document.addEventListener('copy', put);
    try {
      return document.execCommand('copy') && set;
    } catch {
      return false;
    } finally {
      document.removeEventListener('copy', put);
    }
  }
}
