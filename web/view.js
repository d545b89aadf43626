// The parts of the page made from a roll's facts: the report's nodes, its heading, and an
// entry of the recent rolls. Each returns what it makes; the page puts it in place.
import * as words from './words.js';

// The report as nodes for its block. A long one goes in runs of lines that the browser
// lays out only when they scroll into view; the block's text stays the report's, byte for
// byte.
const linesPerRun = 1000;
export function reportNodes(text) {
  if (text.length < 100_000) return document.createTextNode(text);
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
  return runs;
}

// The report's heading, on screen and on paper: `25 gems, seed 12:34:56.78, grouped`.
export function heading(roll) {
  const what = roll.facts.gems ? words.gems(roll.facts.gems) : `Count ${words.quoted(roll.count)}`;
  return `${what}, seed ${roll.seed}${roll.grouped ? ', grouped' : ''}`;
}

// A recent roll: a link that rolls it again, then its seed, grouping and time.
export function historyItem(entry) {
  const link = document.createElement('a');
  link.href = words.linkQuery(entry);
  link.textContent = `${words.gems(entry.gems)}, ${words.gp(entry.exactTotal)} gp`;
  const when = new Date(entry.when);
  const item = document.createElement('li');
  item.append(link, ` — seed ${entry.seed}${entry.grouped ? ', grouped' : ''}, ` +
    `${Number.isNaN(when.getTime()) ? '' : when.toLocaleString()}`);
  return item;
}
