// The TextMate grammar, read by a small tokenizer of its own: the markup it finds is where the
// converter's checker reports faults, and the text outside it is what the viewer shows; and the
// .sublime-syntax made from it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sublimeSyntax } from '../../editors/sublime/sublime_syntax.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = process.env.BUILD;
const grammar = JSON.parse(readFileSync(join(root, 'editors/textmate/viewer-markup.tmLanguage.json'), 'utf8'));
const texts = ['docs/tour.txt', 'tests/editors/markup_cases.txt'];

// The grammar's rules in the order an editor tries them; this tokenizer knows 'match' rules only,
// which is all the grammar needs, since no piece of markup spans lines.
function rules(patterns) {
  return patterns.flatMap((p) => {
    if (p.include) return rules([grammar.repository[p.include.slice(1)]]);
    if (p.patterns) return rules(p.patterns);
    assert.ok(p.match, `a rule this tokenizer cannot read: ${JSON.stringify(p)}`);
    return [{ match: p.match, regex: new RegExp(p.match, 'dg'), name: p.name, captures: p.captures ?? {} }];
  });
}
const ordered = rules(grammar.patterns);

// tokens(LINE): the markup of one line, left to right; at each step the rule whose match starts
// first, the earlier rule of those that start at the same place, as TextMate scans.
function tokens(line) {
  const found = [];
  for (let at = 0; at < line.length; ) {
    let best = null;
    for (const rule of ordered) {
      rule.regex.lastIndex = at;
      const m = rule.regex.exec(line);
      if (m && (!best || m.index < best.m.index)) best = { rule, m };
    }
    if (!best) break;
    const { rule, m } = best;
    const captures = Object.entries(rule.captures)
      .filter(([i]) => m.indices[i])
      .map(([i, c]) => ({ start: m.indices[i][0], end: m.indices[i][1], name: c.name }));
    found.push({ start: m.index, end: m.index + m[0].length, name: rule.name, captures });
    at = Math.max(m.index + m[0].length, m.index + 1);
  }
  return found;
}

// The lines of a text, one character a byte (the texts are code page 437).
const linesOf = (file) => readFileSync(join(root, file), 'latin1').replace(/\n$/, '').split('\n');

function run(program, args) {
  assert.ok(build, 'set BUILD to the build directory');
  const ran = spawnSync(join(build, program), args, { cwd: root, encoding: 'utf8' });
  assert.equal(ran.error, undefined, `${program}: ${ran.error}`);
  return ran;
}

test('the faults the grammar marks are the faults viewer-pack --check finds', () => {
  for (const file of texts) {
    const ran = run('viewer-pack', ['--check', '--format', 'json', file]);
    const findings = ran.stdout.split('\n').filter(Boolean).map((l) => JSON.parse(l));
    const marked = new Map();  // "line:column" of each token's '~', and the token
    linesOf(file).forEach((line, i) => {
      for (const t of tokens(line)) marked.set(`${i + 1}:${t.start + 1}`, t);
    });
    for (const [place, t] of marked)
      if (t.name.startsWith('invalid.'))
        assert.ok(findings.some((f) => `${f.line}:${f.column}` === place), `${file}:${place}: the grammar marks ${t.name}, the checker finds nothing there`);
    for (const f of findings) {
      const t = marked.get(`${f.line}:${f.column}`);
      assert.ok(t, `${file}:${f.line}:${f.column}: the checker finds "${f.message}" where the grammar sees no markup`);
      // Faults that depend on the whole text (pages, anchors) lie on directives the grammar cannot judge.
      assert.ok(t.name.startsWith('invalid.') || t.name === 'meta.directive.viewer-markup',
        `${file}:${f.line}:${f.column}: the checker finds "${f.message}", the grammar marks ${t.name}`);
    }
    if (file === 'docs/tour.txt') assert.deepEqual(findings, []);
  }
});

// The glyphs of the code page 437 bytes these texts use beyond ASCII, as the export writes them.
const glyphs = { '\x18': '\u2191', '\x19': '\u2193', '\x1a': '\u2192', '\x1b': '\u2190' };

test('the text outside the grammar\'s markup is what the viewer shows', () => {
  for (const file of texts) {
    const shown = run('viewer', ['--export', 'txt', '--all', file]).stdout.replace(/\n$/, '').split('\n');
    const lines = linesOf(file);
    assert.equal(shown.length, lines.length, `${file}: lines shown`);
    lines.forEach((line, i) => {
      let text = '', at = 0, hidden = false;
      const show = (s) => { text += hidden ? ' '.repeat(s.length) : s; };
      for (const t of tokens(line)) {
        show(line.slice(at, t.start));
        const markup = line.slice(t.start, t.end);
        if (t.name.startsWith('constant.character.escape')) show(markup[1]);
        if (markup === '~/O') hidden = true;
        if (markup === '~/N') hidden = false;
        at = t.end;
      }
      show(line.slice(at));
      for (const c of text) assert.ok(c >= ' ' && c <= '~' || glyphs[c], `${file}:${i + 1}: a byte this test has no glyph for`);
      const expected = [...text].map((c) => glyphs[c] ?? c).join('').slice(0, 80).trimEnd();
      assert.equal(shown[i].trimEnd(), expected, `${file}:${i + 1}`);
    });
  }
});

test('scopes at known places', () => {
  // FILE LINE COLUMN: the innermost scope there, or null for shown text.
  const cases = [
    ['docs/tour.txt', 1, 1, 'punctuation.definition.colour.viewer-markup'],
    ['docs/tour.txt', 1, 2, 'constant.numeric.colour.background.viewer-markup'],
    ['docs/tour.txt', 1, 3, 'constant.numeric.colour.foreground.viewer-markup'],
    ['docs/tour.txt', 2, 4, null],
    ['docs/tour.txt', 45, 1, 'punctuation.definition.anchor.viewer-markup'],
    ['docs/tour.txt', 45, 3, 'entity.name.label.anchor.viewer-markup'],
    ['docs/tour.txt', 54, 22, 'constant.character.escape.viewer-markup'],
    ['docs/tour.txt', 54, 24, null],
    ['tests/editors/markup_cases.txt', 3, 17, 'constant.character.escape.viewer-markup'],
    ['tests/editors/markup_cases.txt', 4, 49, 'constant.character.escape.viewer-markup'],
    ['tests/editors/markup_cases.txt', 4, 51, 'punctuation.definition.colour.viewer-markup'],
    ['tests/editors/markup_cases.txt', 4, 54, null],
    ['tests/editors/markup_cases.txt', 5, 3, 'keyword.control.directive.viewer-markup'],
    ['tests/editors/markup_cases.txt', 5, 5, 'string.unquoted.header.viewer-markup'],
    ['tests/editors/markup_cases.txt', 5, 18, 'string.unquoted.footer.viewer-markup'],
    ['tests/editors/markup_cases.txt', 5, 49, 'invalid.illegal.no-argument.viewer-markup'],
    ['tests/editors/markup_cases.txt', 6, 3, 'keyword.control.directive.viewer-markup'],
    ['tests/editors/markup_cases.txt', 6, 54, 'keyword.control.directive.viewer-markup'],
    ['tests/editors/markup_cases.txt', 7, 3, 'entity.name.label.anchor.viewer-markup'],
    ['tests/editors/markup_cases.txt', 7, 12, 'string.unquoted.search.viewer-markup'],
    ['tests/editors/markup_cases.txt', 7, 28, 'string.unquoted.command.viewer-markup'],
    ['tests/editors/markup_cases.txt', 7, 37, 'keyword.control.directive.viewer-markup'],
    ['tests/editors/markup_cases.txt', 8, 8, 'invalid.illegal.selector.viewer-markup'],
    ['tests/editors/markup_cases.txt', 8, 30, 'invalid.illegal.unterminated.viewer-markup'],
    ['tests/editors/markup_cases.txt', 10, 15, 'invalid.illegal.colour.viewer-markup'],
    ['tests/editors/markup_cases.txt', 10, 16, null],
    ['tests/editors/markup_cases.txt', 11, 22, 'invalid.illegal.argument-length.viewer-markup'],
    ['tests/editors/markup_cases.txt', 12, 36, 'invalid.illegal.selector.viewer-markup'],
  ];
  for (const [file, line, column, scope] of cases) {
    const at = column - 1;
    const t = tokens(linesOf(file)[line - 1]).find((t) => t.start <= at && at < t.end);
    const c = t?.captures.find((c) => c.start <= at && at < c.end);
    assert.equal(c?.name ?? t?.name ?? null, scope, `${file}:${line}:${column}`);
  }
});

test('the .sublime-syntax for Sublime Text and bat is the grammar\'s rules as they stand', () => {
  const committed = readFileSync(join(root, 'editors/sublime/viewer-markup.sublime-syntax'), 'utf8');
  assert.equal(committed, sublimeSyntax(), 'run: node editors/sublime/sublime_syntax.mjs > editors/sublime/viewer-markup.sublime-syntax');
  // Each rule's pattern reads back from its YAML quoting as the grammar has it.
  const back = [...committed.matchAll(/^ {4}- match: '((?:[^']|'')*)'$/gm)].map((m) => m[1].replaceAll("''", "'"));
  assert.deepEqual(back, ordered.map((r) => r.match));
});
