// The index page's sorting and search: search.js hands over each document's words, row by row.
'use strict';
const rows = Array.from(document.querySelectorAll('#documents tbody tr'));
const search = document.getElementById('search');
const count = document.getElementById('count');
let words = null;
const total = () => `${rows.length} ${rows.length === 1 ? 'document' : 'documents'}`;
count.textContent = total();

// Called by search.js: the words of document i, space-separated, in row order.
window.siteWords = (list) => {
  words = list.map((w) => ' ' + w.toLowerCase());
  search.disabled = false;
  if (search.value) show();
};

// A row is shown when every word of the query begins a word of its document (title and file name included).
function show() {
  const terms = search.value.toLowerCase().split(/[^\p{L}\p{N}]+/u).filter(Boolean);
  let shown = 0;
  for (const row of rows) {
    const text = (words && words[Number(row.dataset.i)]) || '';
    row.hidden = !terms.every((t) => text.includes(' ' + t));
    if (!row.hidden) ++shown;
  }
  count.textContent = terms.length ? `${shown} of ${total()}` : total();
  search.dataset.shown = search.value;  // the query the rows now answer
}
let pending;
search.addEventListener('input', () => {
  clearTimeout(pending);
  pending = setTimeout(show, 80);
});

const collator = new Intl.Collator(undefined, {numeric: true, sensitivity: 'base'});
const keyOf = {
  title: (row) => row.cells[1].textContent,
  file: (row) => row.cells[2].textContent,
  size: (row) => Number(row.dataset.size),
  lines: (row) => Number(row.dataset.lines),
  codepage: (row) => Number(row.dataset.codepage),
};
for (const button of document.querySelectorAll('thead button')) {
  button.addEventListener('click', () => {
    const th = button.parentElement;
    const up = th.getAttribute('aria-sort') !== 'ascending';
    for (const other of document.querySelectorAll('thead th')) other.removeAttribute('aria-sort');
    th.setAttribute('aria-sort', up ? 'ascending' : 'descending');
    const key = keyOf[button.dataset.key];
    const order = (a, b) => {
      const x = key(a), y = key(b);
      const c = typeof x === 'number' ? x - y : collator.compare(x, y);
      return (up ? c : -c) || Number(a.dataset.i) - Number(b.dataset.i);
    };
    const body = document.querySelector('#documents tbody');
    const sorted = document.createDocumentFragment();
    for (const row of rows.slice().sort(order)) sorted.append(row);  // one by one: a spread of many rows overflows
    body.append(sorted);
  });
}
