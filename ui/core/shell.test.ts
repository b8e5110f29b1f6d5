import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  CommandError,
  createEventChannel,
  invokeCommand,
  isDesktopShell,
  NOT_IN_SHELL_MESSAGE,
  onShellEvent,
  shellWindow,
  type ShellBridge,
} from './shell';

/** A stand-in for the shell's injected bridge, with its listener registry. */
function installFakeBridge(invoke: ShellBridge['invoke'] = () => Promise.resolve(null)) {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const bridge = {
    invoke: vi.fn(invoke),
    listen: vi.fn((channel: string, listener: (payload: unknown) => void) => {
      const set = listeners.get(channel) ?? new Set();
      set.add(listener);
      listeners.set(channel, set);
      return () => set.delete(listener);
    }),
  };
  Object.defineProperty(window, '__tavelo', { value: bridge, configurable: true });
  const emit = (channel: string, payload: unknown) => {
    for (const listener of listeners.get(channel) ?? []) listener(payload);
  };
  return { bridge, emit };
}

/** The shell rejects with texts and plain objects, never with Error values. */
function rejectWith(reason: unknown): Promise<never> {
  // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
  return Promise.reject(reason);
}

afterEach(() => {
  delete (window as unknown as { __tavelo?: unknown }).__tavelo;
});

describe('outside the shell', () => {
  it('offers nothing native', async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(invokeCommand('get_api_url')).rejects.toThrow(NOT_IN_SHELL_MESSAGE);
    const stop = onShellEvent('window-resized', () => undefined);
    expect(stop).not.toThrow();
    expect(() => {
      createEventChannel(() => undefined).close();
    }).not.toThrow();
  });

  it('does not mistake an unrelated global for the bridge', () => {
    Object.defineProperty(window, '__tavelo', { value: {}, configurable: true });
    expect(isDesktopShell()).toBe(false);
  });
});

describe('invokeCommand', () => {
  it('sends the name and argument object and resolves with the result', async () => {
    const { bridge } = installFakeBridge(() => Promise.resolve('http://10.0.0.5:3000'));
    expect(isDesktopShell()).toBe(true);
    await expect(invokeCommand<string>('set_api_url', { url: 'x' })).resolves.toBe(
      'http://10.0.0.5:3000',
    );
    expect(bridge.invoke).toHaveBeenCalledWith('set_api_url', { url: 'x' });
    await invokeCommand('get_api_url');
    expect(bridge.invoke).toHaveBeenLastCalledWith('get_api_url', {});
  });

  it.each([
    [{ kind: 'server', status: 500, message: 'Hết chỗ' }, 'server', 500, 'Hết chỗ'],
    [{ kind: 'unauthorized' }, 'unauthorized', undefined, ''],
    [
      { kind: 'network', message: 'Không kết nối được máy chủ' },
      'network',
      undefined,
      'Không kết nối được máy chủ',
    ],
    [{ kind: 'cancelled' }, 'cancelled', undefined, ''],
  ])('rebuilds the structured error %j as CommandError', async (raw, kind, status, message) => {
    installFakeBridge(() => rejectWith(raw));
    const error: unknown = await invokeCommand('export_xlsx').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CommandError);
    expect(error).toMatchObject({ kind, status, message });
  });

  it('rebuilds text errors and unknown shapes as plain Error', async () => {
    installFakeBridge(() => rejectWith('Thiếu tham số "url"'));
    const text: unknown = await invokeCommand('set_api_url').catch((e: unknown) => e);
    expect(text).toBeInstanceOf(Error);
    expect(text).not.toBeInstanceOf(CommandError);
    expect((text as Error).message).toBe('Thiếu tham số "url"');

    installFakeBridge(() => rejectWith({ kind: 'explosion', message: 'x' }));
    const odd: unknown = await invokeCommand('x').catch((e: unknown) => e);
    expect(odd).not.toBeInstanceOf(CommandError);
    expect(odd).toBeInstanceOf(Error);
  });
});

describe('event channels', () => {
  it('delivers the messages of its own channel until closed and travels as its name', () => {
    const { emit } = installFakeBridge();
    const received: unknown[] = [];
    const channel = createEventChannel<{ event: string }>((m) => received.push(m));
    const other = createEventChannel(() => received.push('wrong'));
    expect(channel.id).not.toBe(other.id);
    expect(JSON.parse(JSON.stringify({ onEvent: channel }))).toEqual({
      onEvent: { channel: channel.id },
    });

    emit(channel.id, { event: 'started' });
    channel.close();
    emit(channel.id, { event: 'progress' });
    expect(received).toEqual([{ event: 'started' }]);
  });

  it('subscribes to window events and unsubscribes', () => {
    const { emit } = installFakeBridge();
    const sizes: unknown[] = [];
    const stop = onShellEvent('window-resized', (size) => sizes.push(size));
    const drops: string[][] = [];
    onShellEvent('drag-drop', (drop) => drops.push(drop.paths));

    emit('window-resized', { width: 1280, height: 800 });
    emit('drag-drop', { paths: ['/tmp/a.pdf'], position: { x: 1, y: 2 } });
    stop();
    emit('window-resized', { width: 1, height: 1 });
    expect(sizes).toEqual([{ width: 1280, height: 800 }]);
    expect(drops).toEqual([['/tmp/a.pdf']]);
  });
});

describe('shellWindow', () => {
  it('uses the window commands of the shell', async () => {
    const { bridge } = installFakeBridge((name) => Promise.resolve(name === 'window_is_maximized'));
    await shellWindow.minimize();
    await shellWindow.toggleMaximize();
    await expect(shellWindow.isMaximized()).resolves.toBe(true);
    await shellWindow.close();
    await shellWindow.startDrag();
    await shellWindow.startResize('SouthWest');
    expect(bridge.invoke.mock.calls).toEqual([
      ['window_minimize', {}],
      ['window_toggle_maximize', {}],
      ['window_is_maximized', {}],
      ['window_close', {}],
      ['window_start_drag', {}],
      ['window_start_resize', { direction: 'SouthWest' }],
    ]);
  });
});
