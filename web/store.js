// What the page keeps in this browser's local storage: the grouping switch and the last
// rolls. Storage may be refused (a private window, a full disk): then nothing is kept and
// the page works as before.

const groupedKey = 'kestrivo.grouped';
const historyKey = 'kestrivo.history';
export const historyLength = 20;

function read(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key, value) {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // not kept: the page goes on without it
  }
}

export const grouped = () => read(groupedKey) === '1';
export const setGrouped = (on) => write(groupedKey, on ? '1' : '0');

// An entry as addRoll writes it; anything else in the storage is passed over.
const wellFormed = (entry) => typeof entry?.count === 'string' && typeof entry.seed === 'string' &&
  Number.isFinite(entry.gems) && Number.isFinite(entry.exactTotal);

// The rolls, newest first: { count, seed, grouped, gems, exactTotal, when }.
export function rolls() {
  try {
    const list = JSON.parse(read(historyKey) ?? '[]');
    return Array.isArray(list) ? list.filter(wellFormed) : [];
  } catch {
    return [];
  }
}

// Puts a roll first; the same roll again moves up rather than standing twice.
export function addRoll(entry) {
  const same = (other) => other.count === entry.count && other.seed === entry.seed &&
    other.grouped === entry.grouped;
  const list = [entry, ...rolls().filter((other) => !same(other))].slice(0, historyLength);
  write(historyKey, JSON.stringify(list));
}

export const clearRolls = () => write(historyKey, null);
export const isHistoryKey = (key) => key === historyKey || key === null;
