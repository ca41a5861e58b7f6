// Chromium's headless shell for the browser tests, started as the network-closed machine needs:
// no background connections, and no sandbox as root, which Chromium's sandbox refuses.
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';

const browserPath = process.env.CHROMIUM || ['/usr/lib/chromium/chromium-headless-shell', '/usr/lib/chromium/headless_shell',
  '/usr/bin/chromium-headless-shell'].find((p) => existsSync(p));

export async function launchChromium() {
  assert.ok(browserPath, 'no Chromium headless shell: scripts/bootstrap installs chromium-headless-shell');
  const {chromium} = await import('playwright-core');
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({executablePath: browserPath, args});
}
