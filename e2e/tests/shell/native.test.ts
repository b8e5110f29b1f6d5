import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { ROOT } from '../../lib/env.ts';
import { start, waitFor } from '../../lib/process.ts';
import { startShell, type Shell } from '../../lib/webdriver.ts';
import { clickAt, dragBetween, windowsTitled, type XWindow } from '../../lib/x-input.ts';

const TITLE = 'Tavelo - Quản lý kho';
const ARTIFACTS = path.join(ROOT, 'e2e/artifacts');

// Helpers of the web engine (the accessibility bus, the shader cache) may
// outlive the shell and keep writing into its folders; what they leave is
// only temporary files, so a failed clean-up does not fail the test.
const removeFolder = (folder: string) => {
  try {
    rmSync(folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  } catch {
    // Left for the system's temporary-file clean-up.
  }
};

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

/**
 * A window of the shell smaller than the main window, yet not one of GTK's
 * helper windows: after a drag and drop GTK keeps a mapped 1 × 1 window with
 * the program's title outside the screen.
 */
const isMessageBox = (w: XWindow) => w.width < 1024 && w.width >= 40 && w.height >= 40;

/** The message box the shell shows for the page's alert or confirm. */
async function messageBox(shell: Shell) {
  // A box is listed as soon as it is mapped, which can be before GTK has
  // given it its final size; only a size seen twice in a row is trusted.
  let box: ReturnType<typeof windowsTitled>[number] | undefined;
  let previous = '';
  await waitFor(() => {
    box = windowsTitled(shell.display.display, TITLE).find(isMessageBox);
    const seen = box ? `${box.x},${box.y},${box.width},${box.height}` : '';
    const settled = seen !== '' && seen === previous;
    previous = seen;
    return settled;
  }, 'the native message box');
  return box!;
}

/**
 * Clicks a point of a message box until the page sees the answer. Under a
 * loaded machine the first press can arrive before the box takes input, so
 * the click is repeated while the box is still open.
 */
async function answerBox(shell: Shell, x: number, y: number, answered: () => Promise<boolean>, what: string) {
  const deadline = Date.now() + 15000;
  for (;;) {
    clickAt(shell.display.display, x, y);
    try {
      await waitFor(answered, what, 2000);
      return;
    } catch (error) {
      const open = windowsTitled(shell.display.display, TITLE).some(isMessageBox);
      if (!open || Date.now() > deadline) throw error;
    }
  }
}

const DRAG_SOURCE_TITLE = 'Drag source';

// A small window of another program that offers one file for dragging, as a
// file manager does.
const DRAG_SOURCE = `
import sys, gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, Gtk
uri = Gio.File.new_for_path(sys.argv[1]).get_uri()
window = Gtk.Window(title="${DRAG_SOURCE_TITLE}")
window.move(1500, 100)
box = Gtk.EventBox()
box.set_size_request(300, 200)
box.add(Gtk.Label(label=sys.argv[1]))
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris([uri]))
window.add(box)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
`;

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
    removeFolder(configHome);
    removeFolder(dataHome);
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
    const icon = execFileSync('xprop', ['-display', shell.display.display, '-id', main.id, '_NET_WM_ICON'], {
      encoding: 'utf8',
    });
    assert.match(icon, /Icon \(32 x 32\)/, 'the window carries the program icon');

    const shrunk = await shell.call<{ width: number; height: number }>('POST', '/window/rect', {
      width: 800,
      height: 500,
    });
    assert.deepEqual([shrunk.width, shrunk.height], [1024, 640]);
    await shell.call('POST', '/window/rect', { width: 1280, height: 800 });
  });

  test('moves and resizes the window from presses on the page', async () => {
    // Stand-ins for the title bar and the bottom-right resize handle.
    await shell.execute(`
      const add = (id, style, command, args) => {
        const el = document.createElement('div');
        el.id = id;
        el.style.cssText = 'position:fixed;z-index:99999;background:#c00;' + style;
        el.addEventListener('mousedown', () => window.__tavelo.invoke(command, args));
        document.body.appendChild(el);
      };
      add('bar', 'top:0;left:300px;width:200px;height:32px', 'window_start_drag', {});
      add('corner', 'bottom:0;right:0;width:8px;height:8px', 'window_start_resize', { direction: 'SouthEast' });
      return 1`);
    const rect = () =>
      shell.call<{ x: number; y: number; width: number; height: number }>('GET', '/window/rect');
    const start = await rect();
    dragBetween(shell.display.display, [start.x + 400, start.y + 16], [start.x + 520, start.y + 96]);
    const moved = await rect();
    assert.deepEqual(
      [moved.x - start.x, moved.y - start.y, moved.width, moved.height],
      [120, 80, start.width, start.height],
    );

    await shell.execute(
      'window.__sizes = []; window.__tavelo.listen("window-resized", (size) => window.__sizes.push(size)); return 1',
    );
    const corner: [number, number] = [moved.x + moved.width - 4, moved.y + moved.height - 4];
    dragBetween(shell.display.display, corner, [corner[0] + 100, corner[1] + 60]);
    const resized = await rect();
    assert.deepEqual(
      [resized.x, resized.y, resized.width, resized.height],
      [moved.x, moved.y, moved.width + 100, moved.height + 60],
    );
    const sizes = await shell.execute<{ width: number; height: number }[]>('return window.__sizes');
    assert.deepEqual(
      sizes.at(-1),
      { width: resized.width, height: resized.height },
      'the page hears of the new size',
    );
    await shell.call('POST', '/window/rect', { x: 0, y: 0, width: 1280, height: 800 });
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

    const before = await shell.execute<string>('return location.href');
    await click('#out');
    await waitFor(() => existsSync(browserLog), 'the default browser to be started');
    assert.equal(readFileSync(browserLog, 'utf8'), 'https://example.com/tai-lieu?a=1\n');
    assert.equal(await shell.execute('return location.href'), before, 'the window stays where it was');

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

  test('reports files dropped from another program with their paths and the pointer position', async () => {
    const display = shell.display.display;
    const file = path.join(dataHome, 'Phiếu nhập 01.pdf');
    writeFileSync(file, '%PDF-1.4\n');
    await shell.execute(`
      window.__drags = [];
      for (const channel of ['drag-enter', 'drag-over', 'drag-drop', 'drag-leave']) {
        window.__tavelo.listen(channel, (payload) => window.__drags.push([channel, payload]));
      }
      return 1`);
    const source = start('/usr/bin/python3', ['-c', DRAG_SOURCE, file], {
      env: { ...process.env, DISPLAY: display },
    });
    try {
      let from: ReturnType<typeof windowsTitled>[number] | undefined;
      await waitFor(() => {
        from = windowsTitled(display, DRAG_SOURCE_TITLE)[0];
        return from !== undefined;
      }, 'the drag source window');
      dragBetween(display, [from!.x + from!.width / 2, from!.y + from!.height / 2], [640, 400]);
      await waitFor(
        async () => shell.execute<boolean>('return window.__drags.some(([c]) => c === "drag-drop")'),
        'the drop to reach the page',
      );
      const drags =
        await shell.execute<[string, { paths?: string[]; position?: unknown }][]>('return window.__drags');
      assert.equal(drags[0]?.[0], 'drag-enter');
      assert.deepEqual(drags[0]?.[1].paths, [file]);
      const drop = drags.find(([channel]) => channel === 'drag-drop')?.[1];
      // The window stands at the screen's corner with a scale of 1, so the
      // pointer's screen position is its position on the page.
      assert.deepEqual(drop, { paths: [file], position: { x: 640, y: 400 } });
      assert.match(
        await shell.call<string>('GET', '/url'),
        /^tavelo:\/\/app\//,
        'the dropped file is not opened as a page',
      );
    } finally {
      await source.stop();
    }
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
      await answerBox(
        shell,
        box.x + box.width * (button === 'OK' ? 0.75 : 0.25),
        box.y + box.height - 12,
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
    await answerBox(
      shell,
      box.x + box.width / 2,
      box.y + box.height - 12,
      async () => (await shell.execute('return window.__alerted === true')) === true,
      'alert to return',
    );
  });
});

describe('the stored server address', () => {
  test('is chosen in the settings dialog and read back after a restart', async () => {
    const configHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-config-'));
    const dataHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-local-'));
    const file = path.join(configHome, 'com.tavelo.tavelo-kho', 'api-url.txt');
    const chosen = 'http://10.20.30.40:3000';
    try {
      const first = await startShell({ configHome, dataHome, secretService: true });
      try {
        const input = await openSettingsDialog(first);
        await first.call('POST', `/element/${input}/clear`, {});
        await first.call('POST', `/element/${input}/value`, { text: `${chosen}/` });
        await clickElement(first, SAVE_BUTTON);
        // Saving another address reloads the program; the file is written first.
        await waitFor(() => existsSync(file), 'the address file');
      } finally {
        await first.quit();
      }
      assert.equal(readFileSync(file, 'utf8'), chosen);

      const second = await startShell({ configHome, dataHome, secretService: true });
      try {
        const input = await openSettingsDialog(second);
        await waitFor(
          async () => (await second.call('GET', `/element/${input}/property/value`)) === chosen,
          'the dialog to show the stored address',
        );
      } finally {
        await second.quit();
      }
    } finally {
      removeFolder(configHome);
      removeFolder(dataHome);
    }
  });

  test('survives a restart of the shell', async () => {
    const configHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-config-'));
    const dataHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-local-'));
    try {
      const first = await startShell({ configHome, dataHome });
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
      const second = await startShell({ configHome, dataHome });
      try {
        assert.deepEqual(await invoke(second, 'get_api_url'), {
          ok: true,
          value: 'http://192.168.1.20:3000',
        });
      } finally {
        await second.quit();
      }
    } finally {
      removeFolder(configHome);
      removeFolder(dataHome);
    }
  });
});

// The sign-in screen shows the settings button with its text; the dialog's
// address field is the one that takes the focus when it opens.
const SETTINGS_BUTTON = '//button[normalize-space()="Cấu hình máy chủ"]';
const DIALOG_INPUT = 'input[data-autofocus]';
const SAVE_BUTTON = '//button[normalize-space()="Lưu"]';

async function findElement(shell: Shell, selector: string, timeoutMs?: number): Promise<string> {
  let id = '';
  await waitFor(
    async () => {
      const found = await shell.call<Record<string, string>>('POST', '/element', {
        using: selector.startsWith('//') ? 'xpath' : 'css selector',
        value: selector,
      });
      id = Object.values(found)[0] ?? '';
      return id !== '';
    },
    selector,
    timeoutMs,
  );
  return id;
}

async function clickElement(shell: Shell, selector: string): Promise<void> {
  const id = await findElement(shell, selector);
  await shell.call('POST', `/element/${id}/click`, {});
}

/**
 * Opens the server settings from the sign-in screen. The screen's connection
 * check may put its warning above the card at any moment, moving the button
 * between the moment WebDriver measures it and the moment it clicks; a press
 * that landed beside the button is simply repeated.
 */
async function openSettingsDialog(shell: Shell): Promise<string> {
  const deadline = Date.now() + 30000;
  for (;;) {
    await clickElement(shell, SETTINGS_BUTTON);
    try {
      return await findElement(shell, DIALOG_INPUT, 3000);
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
  }
}

/**
 * Leaves the interface for a built-in address that is no interface page (the
 * built-in files answer "Not found" for it), so that the interface's own
 * session handling cannot touch the token while the test does; the bridge
 * still serves every page of the built-in origin.
 */
async function leaveInterface(shell: Shell): Promise<void> {
  await shell.call('POST', '/url', { url: 'tavelo://app/no-such-file.txt' });
}

describe('the session token', () => {
  test('lives in the Secret Service and in no file of the shell', async () => {
    const configHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-config-'));
    const dataHome = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-local-'));
    try {
      const first = await startShell({ configHome, dataHome, secretService: true });
      try {
        await leaveInterface(first);
        assert.deepEqual(await invoke(first, 'session_token_get'), { ok: true, value: null });
        assert.deepEqual(await invoke(first, 'session_token_set', { token: 'tok.en-1' }), {
          ok: true,
          value: null,
        });
        assert.deepEqual(await invoke(first, 'session_token_get'), { ok: true, value: 'tok.en-1' });
        assert.deepEqual(await invoke(first, 'session_token_clear'), { ok: true, value: null });
        assert.deepEqual(await invoke(first, 'session_token_get'), { ok: true, value: null });
        assert.deepEqual(await invoke(first, 'session_token_set', { token: 'tok.en-1' }), {
          ok: true,
          value: null,
        });
      } finally {
        await first.quit();
      }
      const grep = spawnSync('grep', [
        '-rl',
        'tok.en-1',
        configHome,
        path.join(dataHome, 'com.tavelo.tavelo-kho'),
      ]);
      assert.equal(grep.stdout.toString(), '', 'the token is in no file of the shell');
    } finally {
      removeFolder(configHome);
      removeFolder(dataHome);
    }
  });
});
