// Runs the tool, one roll at a time, off the page's thread. The page compiles the tool
// once and hands the module over with each roll, so that a new worker after a Cancel
// fetches and compiles nothing. The report stays in memory while it is small; a larger
// one goes on to the origin's private file storage where the browser offers it (secure
// origins), or else into a Blob built in pieces. The page removes the files it no longer
// shows.
import { runWasi } from './wasi.js';

const keptInMemory = 8 << 20; // bytes: far more than a report of 100,000 gems
const pieceSize = 8 << 20;
const progressEvery = 4 << 20;

// The spill file, opened before the run: the run itself is one synchronous call.
async function openSpillFile(name) {
  if (!name || !navigator.storage?.getDirectory) return null;
  try {
    const directory = await navigator.storage.getDirectory();
    const file = await directory.getFileHandle(name, { create: true });
    return await file.createSyncAccessHandle();
  } catch {
    return null; // not a secure origin, or no room: the Blob serves
  }
}

// Standard output: the first bytes in memory, the rest in the spill file or in pieces.
class ReportSink {
  constructor(spill) {
    this.spill = spill;
    // A report that may be long has its room at once; a short one's grows as it fills.
    this.memory = new Uint8Array(spill ? keptInMemory : 64 << 10);
    this.inMemory = 0;
    this.size = 0;
    this.lines = 0;
    this.pieces = null;
    this.piece = null;
    this.inPiece = 0;
    this.tail = new Uint8Array(0);
    this.nextProgress = progressEvery;
  }

  write(bytes) {
    for (let i = bytes.indexOf(10); i !== -1; i = bytes.indexOf(10, i + 1)) this.lines++;
    const tail = new Uint8Array(Math.min(512, this.tail.length + bytes.length));
    const fromOld = tail.length - Math.min(tail.length, bytes.length);
    tail.set(this.tail.subarray(this.tail.length - fromOld), 0);
    tail.set(bytes.subarray(bytes.length - (tail.length - fromOld)), fromOld);
    this.tail = tail;

    if (this.pieces === null && this.inMemory + bytes.length <= keptInMemory) {
      this.makeRoom(this.inMemory + bytes.length);
      this.memory.set(bytes, this.inMemory);
      this.inMemory += bytes.length;
    } else {
      this.overflow(bytes);
    }
    this.size += bytes.length;
    if (this.size >= this.nextProgress) {
      postMessage({ progress: { size: this.size, lines: this.lines } });
      this.nextProgress += progressEvery;
    }
  }

  makeRoom(size) {
    if (size <= this.memory.length) return;
    let length = this.memory.length;
    while (length < size) length *= 2;
    const larger = new Uint8Array(Math.min(length, keptInMemory));
    larger.set(this.memory.subarray(0, this.inMemory));
    this.memory = larger;
  }

  overflow(bytes) {
    if (this.pieces === null) {
      // The first overflow: what memory held goes first.
      this.pieces = [];
      const held = this.memory.subarray(0, this.inMemory);
      this.memory = null;
      this.inMemory = 0;
      if (this.spill) {
        this.spill.write(held, { at: 0 });
      } else {
        this.piece = new Uint8Array(pieceSize);
        this.addToPieces(held);
      }
    }
    if (this.spill) {
      this.spill.write(bytes, { at: this.size });
    } else {
      this.addToPieces(bytes);
    }
  }

  addToPieces(bytes) {
    let from = 0;
    while (from < bytes.length) {
      const taken = Math.min(pieceSize - this.inPiece, bytes.length - from);
      this.piece.set(bytes.subarray(from, from + taken), this.inPiece);
      this.inPiece += taken;
      from += taken;
      if (this.inPiece === pieceSize) this.closePiece();
    }
  }

  closePiece() {
    if (this.inPiece === 0) return;
    this.pieces.push(new Blob([this.piece.subarray(0, this.inPiece)]));
    this.inPiece = 0;
  }
}

async function roll({ module, args, spillName }) {
  const spill = await openSpillFile(spillName);
  const report = new ReportSink(spill);
  const errors = [];
  const started = performance.now();
  const status = runWasi(module, ['kestrivo', ...args], (fd, bytes) => {
    if (fd === 1) report.write(bytes);
    else errors.push(bytes.slice());
  });
  const result = {
    status,
    errors: new TextDecoder().decode(new Uint8Array(errors.flatMap((b) => [...b]))),
    size: report.size,
    lines: report.lines,
    tail: new TextDecoder().decode(report.tail),
    milliseconds: performance.now() - started,
  };
  if (report.pieces === null) {
    result.bytes = report.memory.slice(0, report.inMemory).buffer;
  } else if (spill) {
    spill.flush();
    result.spillName = spillName;
  } else {
    report.closePiece();
    result.blob = new Blob(report.pieces);
  }
  spill?.close();
  if (!result.spillName && spill) {
    const directory = await navigator.storage.getDirectory();
    await directory.removeEntry(spillName).catch(() => {});
  }
  return result;
}

onmessage = async ({ data }) => {
  try {
    const result = await roll(data);
    postMessage({ result }, result.bytes ? [result.bytes] : []);
  } catch (failure) {
    postMessage({ failure: String(failure) });
  }
};
