import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { binary } from './env.ts';
import { freePort, start, waitFor, type Started } from './process.ts';
import { startXvfb, type Display } from './xvfb.ts';

/**
 * The real desktop shell, driven through WebKitWebDriver under a private X
 * server and a private D-Bus session. Each shell gets fresh configuration and
 * data folders, so the stored server address and local storage start empty.
 */
export interface Shell {
  session: string;
  display: Display;
  configHome: string;
  dataHome: string;
  call: <T = unknown>(method: string, route: string, body?: unknown) => Promise<T>;
  execute: <T = unknown>(script: string, ...args: unknown[]) => Promise<T>;
  /** Runs a script that answers by calling its last argument. */
  executeAsync: <T = unknown>(script: string, ...args: unknown[]) => Promise<T>;
  screenshot: () => Promise<Buffer>;
  quit: () => Promise<void>;
}

export interface ShellOptions {
  configHome?: string;
  dataHome?: string;
  /**
   * Runs an unlocked gnome-keyring (empty password, read as one empty line
   * from its standard input) on the private session bus, so that the shell's
   * credential store works. It ends with the bus.
   */
  secretService?: boolean;
}

export async function startShell(options: ShellOptions = {}): Promise<Shell> {
  const display = await startXvfb();
  const configHome = options.configHome ?? mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-config-'));
  const dataHome = options.dataHome ?? mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-local-'));
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  let driver: Started | undefined;
  try {
    const driverCommand = options.secretService
      ? [
          'sh',
          '-c',
          // The shell must not ask before the keyring is on the bus: D-Bus
          // would then start a second, locked keyring of its own.
          'echo "" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &\n' +
            'for i in $(seq 100); do\n' +
            '  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \\\n' +
            '    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets | grep -q true && break\n' +
            '  sleep 0.1\n' +
            'done\n' +
            'exec WebKitWebDriver "--port=$0"',
          String(port),
        ]
      : ['WebKitWebDriver', `--port=${port}`];
    driver = start('dbus-run-session', ['--', ...driverCommand], {
      env: {
        ...process.env,
        DISPLAY: display.display,
        XDG_CONFIG_HOME: configHome,
        XDG_DATA_HOME: dataHome,
        XDG_CACHE_HOME: path.join(dataHome, 'cache'),
      },
    });
    await waitFor(async () => (await fetch(`${base}/status`)).ok, 'WebKitWebDriver');
    const raw = async (method: string, route: string, body?: unknown) => {
      const res = await fetch(`${base}${route}`, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const json = (await res.json()) as { value: unknown };
      if (!res.ok) throw new Error(`WebDriver ${method} ${route}: ${JSON.stringify(json.value)}`);
      return json.value;
    };
    const created = (await raw('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: binary('tavelo-kho'), args: ['--automation'] },
        },
      },
    })) as { sessionId: string };
    const session = created.sessionId;
    const call = async <T>(method: string, route: string, body?: unknown) =>
      (await raw(method, `/session/${session}${route}`, body)) as T;
    const running = driver;
    return {
      session,
      display,
      configHome,
      dataHome,
      call,
      execute: <T>(script: string, ...args: unknown[]) => call<T>('POST', '/execute/sync', { script, args }),
      executeAsync: <T>(script: string, ...args: unknown[]) =>
        call<T>('POST', '/execute/async', { script, args }),
      screenshot: async () => Buffer.from(await call<string>('GET', '/screenshot'), 'base64'),
      quit: async () => {
        await raw('DELETE', `/session/${session}`).catch(() => undefined);
        await running.stop();
        await display.stop();
        if (!options.configHome) rmSync(configHome, { recursive: true, force: true });
        if (!options.dataHome) rmSync(dataHome, { recursive: true, force: true });
      },
    };
  } catch (e) {
    const log = driver?.output() ?? '';
    await driver?.stop();
    await display.stop();
    throw new Error(`${(e as Error).message}\n${log}`, { cause: e });
  }
}
