import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { binary } from '../../lib/env.ts';
import { start, waitFor } from '../../lib/process.ts';
import { focusedWindow, focusWindow, stackingOrder, windowsTitled } from '../../lib/x-input.ts';
import { startXvfb } from '../../lib/xvfb.ts';

const TITLE = 'Tavelo - Quản lý kho';
const COVER = 'Another program';

/** A private session bus; the single-instance guard lives on it. */
async function startSessionBus() {
  const bus = start('dbus-daemon', ['--session', '--nofork', '--print-address=1']);
  let address = '';
  await waitFor(() => {
    address = bus.output().split('\n')[0] ?? '';
    return address.startsWith('unix:');
  }, 'the session bus');
  return { address, stop: bus.stop };
}

// Without --automation the shell keeps its single-instance guard, so it is
// started directly rather than through WebDriver.
test('a second launch brings the running window forward and ends', async () => {
  const display = await startXvfb();
  const bus = await startSessionBus();
  const home = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-single-'));
  const env = {
    ...process.env,
    DISPLAY: display.display,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
  };
  const first = start(binary('tavelo-kho'), [], { env });
  let cover: ReturnType<typeof start> | undefined;
  try {
    const mainWindows = () => windowsTitled(display.display, TITLE).filter((w) => w.width >= 1024);
    await waitFor(() => mainWindows().length === 1, 'the first window');
    const shellWindow = mainWindows()[0]?.id ?? '';

    // Another program's window goes over the shell and takes the focus.
    cover = start('display', ['-title', COVER, '-size', '1400x900', 'xc:gray'], { env });
    let coverWindow = '';
    await waitFor(() => {
      coverWindow = windowsTitled(display.display, COVER)[0]?.id ?? '';
      return coverWindow !== '';
    }, 'the covering window');
    focusWindow(display.display, coverWindow);
    const above = (a: string, b: string) => {
      const order = stackingOrder(display.display);
      return order.indexOf(a) < order.indexOf(b);
    };
    assert.ok(above(coverWindow, shellWindow), 'the other window starts on top');
    assert.equal(focusedWindow(display.display), coverWindow);

    const second = spawn(binary('tavelo-kho'), [], { env, stdio: 'ignore' });
    const code = await new Promise<number | null>((resolve) => second.once('exit', resolve));
    assert.equal(code, 0);
    assert.equal(first.child.exitCode, null, 'the first copy keeps running');
    assert.equal(mainWindows().length, 1, 'no second window appears');
    await waitFor(
      () => above(shellWindow, coverWindow) && focusedWindow(display.display) === shellWindow,
      'the running window to come forward with the focus',
    );
  } finally {
    await cover?.stop();
    await first.stop();
    await bus.stop();
    await display.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
});
