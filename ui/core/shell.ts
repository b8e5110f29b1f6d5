/**
 * The page side of the desktop shell's bridge. Inside the shell a small script
 * injected before the page loads exposes `window.__tavelo`; in a plain browser
 * it is absent and every native feature is hidden or falls back.
 *
 * The native half fills in the transport; the exported names here are what
 * the rest of the interface relies on.
 */

export type CommandErrorKind = 'cancelled' | 'unauthorized' | 'server' | 'network' | 'io' | 'data';

/** The error value of the commands that talk to the Warehouse API (export, attachments). */
export class CommandError extends Error {
  readonly kind: CommandErrorKind;
  readonly status?: number;

  constructor(kind: CommandErrorKind, message: string, status?: number) {
    super(message);
    this.name = 'CommandError';
    this.kind = kind;
    if (status !== undefined) this.status = status;
  }
}

export type ShellEventName =
  'window-resized' | 'drag-enter' | 'drag-over' | 'drag-drop' | 'drag-leave';

export type ResizeDirection =
  'North' | 'South' | 'East' | 'West' | 'NorthEast' | 'NorthWest' | 'SouthEast' | 'SouthWest';

interface Bridge {
  invoke: (name: string, args: unknown) => Promise<unknown>;
}

function bridge(): Bridge | undefined {
  return (window as unknown as { __tavelo?: Bridge }).__tavelo;
}

/** True when the page runs inside the desktop shell. */
export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && bridge() !== undefined;
}

/** Calls a native command by name with one argument object. */
export async function invokeCommand<T>(
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const b = bridge();
  if (!b) throw new Error('Chức năng này chỉ có trong ứng dụng máy tính');
  return (await b.invoke(name, args)) as T;
}

/** A channel the shell can send events through while a command runs. */
export interface EventChannel<T> {
  id: string;
  onMessage: (message: T) => void;
}

let nextChannel = 1;

export function createEventChannel<T>(onMessage: (message: T) => void): EventChannel<T> {
  return { id: `channel-${String(nextChannel++)}`, onMessage };
}

const listeners = new Map<ShellEventName, Set<(payload: unknown) => void>>();

/** Subscribes to a window event from the shell; answers the unsubscribe function. */
export function onShellEvent(
  name: ShellEventName,
  handler: (payload: unknown) => void,
): () => void {
  let set = listeners.get(name);
  if (!set) {
    set = new Set();
    listeners.set(name, set);
  }
  set.add(handler);
  return () => set.delete(handler);
}

/** The main window's own operations, for the title bar and window buttons. */
export const shellWindow = {
  minimize: () => invokeCommand<null>('window_minimize'),
  toggleMaximize: () => invokeCommand<null>('window_toggle_maximize'),
  isMaximized: () => invokeCommand<boolean>('window_is_maximized'),
  close: () => invokeCommand<null>('window_close'),
  startDrag: () => invokeCommand<null>('window_start_drag'),
  startResize: (direction: ResizeDirection) =>
    invokeCommand<null>('window_start_resize', { direction }),
};
