// Writes the TextMate grammar's rules as a .sublime-syntax, the form Sublime Text and bat read:
//   node editors/sublime/sublime_syntax.mjs > editors/sublime/viewer-markup.sublime-syntax
// The rules are match rules only, so each becomes one entry of the main context, in order.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const grammar = JSON.parse(readFileSync(join(here, '../textmate/viewer-markup.tmLanguage.json'), 'utf8'));

function rules(patterns) {
  return patterns.flatMap((p) => {
    if (p.include) return rules([grammar.repository[p.include.slice(1)]]);
    if (p.patterns) return rules(p.patterns);
    if (!p.match) throw new Error(`not a match rule: ${JSON.stringify(p)}`);
    return [p];
  });
}

// A YAML single-quoted scalar: no escapes inside but the doubled quote.
const quoted = (s) => `'${s.replaceAll("'", "''")}'`;

export function sublimeSyntax() {
  const lines = [
    '%YAML 1.2',
    '---',
    '# Made from editors/textmate/viewer-markup.tmLanguage.json by sublime_syntax.mjs; edit that instead.',
    `name: ${grammar.name}`,
    `file_extensions: [${grammar.fileTypes.join(', ')}]`,
    `scope: ${grammar.scopeName}`,
    'contexts:',
    '  main:',
  ];
  for (const r of rules(grammar.patterns)) {
    lines.push(`    - match: ${quoted(r.match)}`, `      scope: ${r.name}`);
    const captures = Object.entries(r.captures ?? {});
    if (captures.length) {
      lines.push('      captures:');
      for (const [i, c] of captures) lines.push(`        ${i}: ${c.name}`);
    }
  }
  return lines.join('\n') + '\n';
}

if (process.argv[1] === fileURLToPath(import.meta.url)) process.stdout.write(sublimeSyntax());
