import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { ROOT } from '../../lib/env.ts';
import { waitFor } from '../../lib/process.ts';
import { startShell, type Shell } from '../../lib/webdriver.ts';
import { clickAt, windowsTitled } from '../../lib/x-input.ts';

const TITLE = 'Tavelo - Quản lý kho';
const ARTIFACTS = path.join(ROOT, 'e2e/artifacts');

/**
 * Makes a fake default web browser for the shell's user: GIO finds it through
 * the private configuration and data folders, and it only writes the address
 * it was given to a file.
 */
function installFakeBrowser(configHome: string, dataHome: string, log: string): void {
  const applications = path.join(dataHome, 'applications');
  mkdirSync(applications, { recursive: true });
  const script = path.join(dataHome, 'fake-browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    path.join(applications, 'fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${script} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n',
  );
  mkdirSync(configHome, { recursive: true });
  writeFileSync(
    path.join(configHome, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n' +
      'x-scheme-handler/https=fake-browser.desktop\nx-scheme-handler/mailto=fake-browser.desktop\n',
  );
}

/** Runs a command through the page's bridge and answers {ok, value} or {ok: false, error}. */
async function invoke(
  shell: Shell,
  command: string,
  args: unknown = {},
): Promise<{ ok: boolean; value?: unknown; error?: unknown }> {
  return shell.call('POST', '/execute/async', {
    script:
      'const [command, args, done] = arguments;' +
      'window.__tavelo.invoke(command, args).then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));',
    args: [command, args],
  });
}

/** The message box the shell shows for the page's alert or confirm. */
async function messageBox(shell: Shell) {
  let box: ReturnType<typeof windowsTitled>[number] | undefined;
  await waitFor(() => {
    box = windowsTitled(shell.display.display, TITLE).find((w) => w.width < 1024);
    return box !== undefined;
  }, 'the native message box');
  return box!;
}

describe('the desktop shell', () => {
  let shell: Shell;
  const configHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-config-'));
  const dataHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-local-'));
  const browserLog = path.join(dataHome, 'opened.txt');

  before(async () => {
    installFakeBrowser(configHome, dataHome, browserLog);
    mkdirSync(ARTIFACTS, { recursive: true });
    shell = await startShell({ configHome, dataHome });
  });

  after(async () => {
    await shell?.quit();
    rmSync(configHome, { recursive: true, force: true });
    rmSync(dataHome, { recursive: true, force: true });
  });

  test('opens one frameless 1280 × 800 window that refuses to shrink below 1024 × 640', async () => {
    assert.deepEqual(await shell.call('GET', '/window/rect'), { x: 0, y: 0, width: 1280, height: 800 });
    const [main] = windowsTitled(shell.display.display, TITLE);
    assert.ok(main);
    const hints = execFileSync(
      'xprop',
      ['-display', shell.display.display, '-id', main.id, '_MOTIF_WM_HINTS'],
      {
        encoding: 'utf8',
      },
    );
    // Flags 0x2 (decorations given) with decorations 0: no title bar or border.
    assert.match(hints, /= 0x2, 0x0, 0x0/);

    const shrunk = await shell.call<{ width: number; height: number }>('POST', '/window/rect', {
      width: 800,
      height: 500,
    });
    assert.deepEqual([shrunk.width, shrunk.height], [1024, 640]);
    await shell.call('POST', '/window/rect', { width: 1280, height: 800 });
  });

  test('answers the built-in page through its bridge only', async () => {
    assert.equal(
      await shell.execute(
        'return typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavelo)',
      ),
      'undefined',
      'the message handler must not be reachable from the page or its frames directly',
    );
    assert.deepEqual(await invoke(shell, 'app_install_kind'), { ok: true, value: 'portable' });
    assert.deepEqual(await invoke(shell, 'no_such_command'), {
      ok: false,
      error: 'Không có lệnh "no_such_command"',
    });
    assert.deepEqual(await invoke(shell, 'set_api_url', { url: 7 }), {
      ok: false,
      error: 'Tham số "url" phải là chuỗi',
    });
    assert.deepEqual(await invoke(shell, 'export_xlsx', { request: {} }), {
      ok: false,
      error: 'Chức năng này chưa có trong phiên bản này',
    });
  });

  test('opens a target="_blank" web link with the default browser and keeps plain links inside', async () => {
    await shell.execute(`
      document.body.insertAdjacentHTML('beforeend',
        '<a id="out" href="https://example.com/tai-lieu?a=1" target="_blank" style="position:fixed;top:200px;left:200px;z-index:99999">ra ngoài</a>' +
        '<a id="script" href="javascript:void(0)" target="_blank" style="position:fixed;top:240px;left:200px;z-index:99999">script</a>' +
        '<a id="in" href="/kho/ton-kho" style="position:fixed;top:280px;left:200px;z-index:99999">trong</a>');
      return 1`);
    const click = async (selector: string) => {
      const el = await shell.call<Record<string, string>>('POST', '/element', {
        using: 'css selector',
        value: selector,
      });
      await shell.call('POST', `/element/${Object.values(el)[0]}/click`, {});
    };

    await click('#out');
    await waitFor(() => existsSync(browserLog), 'the default browser to be started');
    assert.equal(readFileSync(browserLog, 'utf8'), 'https://example.com/tai-lieu?a=1\n');
    assert.equal(await shell.execute('return location.href'), 'tavelo://app/');

    await click('#script');
    await click('#in');
    await waitFor(
      async () => (await shell.execute('return location.href')) === 'tavelo://app/kho/ton-kho',
      'the in-app navigation',
    );
    assert.equal(
      readFileSync(browserLog, 'utf8'),
      'https://example.com/tai-lieu?a=1\n',
      'nothing else was opened',
    );
  });

  test('shows the page alert and confirm as native message boxes', async () => {
    for (const [button, expected] of [
      ['OK', true],
      ['Huỷ', false],
    ] as const) {
      await shell.execute(
        'setTimeout(() => { window.__answer = confirm("Xoá phiếu nhập này?"); }, 200); return 1',
      );
      const box = await messageBox(shell);
      if (button === 'OK') {
        execFileSync('import', [
          '-display',
          shell.display.display,
          '-window',
          'root',
          path.join(ARTIFACTS, 'shell-confirm.png'),
        ]);
      }
      // OK is the right-hand button, Huỷ the left-hand one, along the bottom.
      clickAt(
        shell.display.display,
        box.x + box.width * (button === 'OK' ? 0.75 : 0.25),
        box.y + box.height - 12,
      );
      await waitFor(
        async () => (await shell.execute('return window.__answer')) === expected,
        `confirm to answer ${String(expected)}`,
      );
    }

    await shell.execute(
      'setTimeout(() => { alert("Đã lưu phiếu"); window.__alerted = true; }, 200); return 1',
    );
    const box = await messageBox(shell);
    execFileSync('import', [
      '-display',
      shell.display.display,
      '-window',
      'root',
      path.join(ARTIFACTS, 'shell-alert.png'),
    ]);
    clickAt(shell.display.display, box.x + box.width / 2, box.y + box.height - 12);
    await waitFor(
      async () => (await shell.execute('return window.__alerted === true')) === true,
      'alert to return',
    );
  });
});

describe('the stored server address', () => {
  test('survives a restart of the shell', async () => {
    const configHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-config-'));
    try {
      const first = await startShell({ configHome });
      try {
        assert.deepEqual(await invoke(first, 'get_api_url'), { ok: true, value: null });
        assert.deepEqual(await invoke(first, 'set_api_url', { url: ' http://192.168.1.20:3000 \n' }), {
          ok: true,
          value: null,
        });
      } finally {
        await first.quit();
      }
      const file = path.join(configHome, 'com.tavelo.tavelo-kho', 'api-url.txt');
      assert.equal(readFileSync(file, 'utf8'), 'http://192.168.1.20:3000');
      const second = await startShell({ configHome });
      try {
        assert.deepEqual(await invoke(second, 'get_api_url'), {
          ok: true,
          value: 'http://192.168.1.20:3000',
        });
      } finally {
        await second.quit();
      }
    } finally {
      rmSync(configHome, { recursive: true, force: true });
    }
  });
});
