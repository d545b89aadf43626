// What the page says and names, worked out from a roll's facts: the status sentences, the
// file names and the address that repeats a roll. Pure functions, no page state.

export const largestCount = 16_777_215;
const seedForm = /^([01]?\d|2[0-3]):[0-5]\d:[0-5]\d(\.\d\d)?$/;

export const isSeed = (text) => seedForm.test(text);
export const whole = (n) => n.toLocaleString('en');
// A number of gems in words: `1 gem`, `25 gems`.
export const gems = (n) => `${whole(n)} ${n === 1 ? 'gem' : 'gems'}`;
export const gp = (amount) => amount.toLocaleString('en', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

// A count as typed, short enough to quote in a sentence.
export function quoted(text) {
  const shown = text.length > 40 ? `${text.slice(0, 39)}…` : text;
  return `“${shown}”`;
}

// The facts of a roll from the tool's --json --summary document: the number of gems and
// the exact total, or the kind of the tool's answer instead (Usage, Overflow, TypeMismatch).
export function factsOf(json) {
  const document = JSON.parse(json);
  if (document.error) return { error: document.error.kind };
  return { gems: document.count, exactTotal: document.exact_total };
}

// The status after a roll that has gems: `25 gems, 2,696.20 gp in all`.
export function totalSentence(facts) {
  return `${gems(facts.gems)}, ${gp(facts.exactTotal)} gp in all`;
}

// The report's own total line is the tool's running sum in single precision, which drifts
// from the exact total on long rolls and there takes the overflow form: then a word on
// why the two differ (the overflow form itself is never quoted). `tail` ends with the report's total line.
export function sumNote(tail, facts) {
  const lines = tail.split('\r\n');
  const shown = /^ *(%?.*?) gp$/.exec(lines[lines.length - 2] ?? '')?.[1];
  if (!shown || shown === gp(facts.exactTotal)) return '';
  return 'The report’s own last line differs: it is the tool’s running sum, in single ' +
    'precision. ';
}

// What is wrong with a count that gives no gems, in plain words.
export function countProblem(count, kind) {
  const typed = count.trim();
  const range = `from 1 to ${whole(largestCount)}`;
  if (kind === 'Overflow') {
    return typed.startsWith('-')
      ? `${quoted(typed)} is too far below zero to read: the count is a number ${range}.`
      : `${quoted(typed)} is too large: at most ${whole(largestCount)} gems.`;
  }
  if (kind === 'TypeMismatch') {
    return `${quoted(typed)} does not fit its type mark: “%” takes only a whole number from ` +
      '−32,768 to 32,767, and “&” one from −2,147,483,648 to 2,147,483,647, written without ' +
      'a decimal point or exponent.';
  }
  if (typed === '') return `No count: write the number of gems, ${range}.`;
  return `${quoted(typed)} is no count of at least 1: the number of gems is ${range}, so the ` +
    'tool shows how to use it.';
}

export function seedProblem(typed) {
  return `${quoted(typed)} is not a time of day. Write the seed as hours (0 to 23), minutes ` +
    'and seconds (00 to 59) with colons between them, and if you like a point and two ' +
    'digits of hundredths, such as 12:34:56.78 or 3:57:49; or leave it blank to roll with ' +
    'the time now. Nothing was rolled.';
}

export function sizeText(bytes) {
  if (bytes < 1e3) return `${bytes} bytes`;
  if (bytes < 1e6) return `${(bytes / 1e3).toFixed(1)} kB`;
  if (bytes < 1e9) return `${(bytes / 1e6).toFixed(1)} MB`;
  return `${(bytes / 1e9).toFixed(2)} GB`;
}

export function duration(milliseconds) {
  return milliseconds < 1000 ? `${milliseconds.toFixed(0)} ms` : `${(milliseconds / 1000).toFixed(1)} s`;
}

// A short file name from the count's value (not its text) and the seed, with no character
// that any file system refuses: kestrivo-25-12.34.56.78-summary.csv.
export function fileName(roll, extension) {
  const what = roll.facts.gems ? String(roll.facts.gems) : roll.facts.error.toLowerCase();
  const grouped = roll.grouped ? '-summary' : '';
  return `kestrivo-${what}-${roll.seed.replaceAll(':', '.')}${grouped}.${extension}`;
}

// The query of the address that repeats a roll, colons left readable:
// ?n=25&seed=12:34:56.78&summary=1.
export function linkQuery({ count, seed, grouped }) {
  const part = (text) => encodeURIComponent(text).replaceAll('%3A', ':');
  return `?n=${part(count)}&seed=${part(seed)}${grouped ? '&summary=1' : ''}`;
}

// The roll an address asks for, or null when it asks for none.
export function rollOfQuery(search) {
  const query = new URLSearchParams(search);
  if (!query.has('n')) return null;
  return { count: query.get('n'), seed: query.get('seed') ?? '', grouped: query.get('summary') === '1' };
}
