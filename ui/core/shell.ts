/**
 * The page side of the desktop shell's bridge. Inside the shell a small script
 * injected before the page loads exposes a frozen `window.__tavelo` with
 * `invoke(command, args)` (a Promise of the command's JSON result) and
 * `listen(channel, listener)` (delivers the JSON payloads the shell sends on a
 * channel, answers an unsubscribe function). In a plain browser it is absent:
 * `isDesktopShell()` is false and every native feature is hidden or falls back.
 *
 * Errors: a command rejects either with a text (a plain message, rebuilt here
 * as an `Error`) or with an object `{kind, status?, message?}` (rebuilt as a
 * `CommandError`).
 *
 * Window events arrive on channels named after the event, through
 * `onShellEvent`:
 * - `window-resized`: `{width, height}`, the window's new inner size in
 *   physical pixels, also sent when the maximised state changes;
 * - `drag-enter` and `drag-drop`: `{paths, position: {x, y}}`, the dragged
 *   files' full paths and the pointer in physical pixels from the top left of
 *   the window's content;
 * - `drag-over`: `{position: {x, y}}`;
 * - `drag-leave`: `null`.
 * Only drags that carry files are reported.
 */

export type CommandErrorKind = 'cancelled' | 'unauthorized' | 'server' | 'network' | 'io' | 'data';

const COMMAND_ERROR_KINDS: readonly string[] = [
  'cancelled',
  'unauthorized',
  'server',
  'network',
  'io',
  'data',
] satisfies CommandErrorKind[];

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

export interface PhysicalPosition {
  x: number;
  y: number;
}

/** The payload of each window event. */
export interface ShellEventPayloads {
  'window-resized': { width: number; height: number };
  'drag-enter': { paths: string[]; position: PhysicalPosition };
  'drag-over': { position: PhysicalPosition };
  'drag-drop': { paths: string[]; position: PhysicalPosition };
  'drag-leave': null;
}

/** The object the shell's injected script puts on `window`. */
export interface ShellBridge {
  invoke: (command: string, args: unknown) => Promise<unknown>;
  listen: (channel: string, listener: (payload: unknown) => void) => () => void;
}

/** Answer of `invokeCommand` outside the shell. */
export const NOT_IN_SHELL_MESSAGE = 'Chức năng này chỉ có trong ứng dụng máy tính';

function bridge(): ShellBridge | undefined {
  if (typeof window === 'undefined') return undefined;
  const candidate = (window as unknown as { __tavelo?: Partial<ShellBridge> }).__tavelo;
  if (
    candidate &&
    typeof candidate.invoke === 'function' &&
    typeof candidate.listen === 'function'
  ) {
    return candidate as ShellBridge;
  }
  return undefined;
}

/** True when the page runs inside the desktop shell. */
export function isDesktopShell(): boolean {
  return bridge() !== undefined;
}

interface RawCommandError {
  kind?: unknown;
  status?: unknown;
  message?: unknown;
}

/** Rebuilds a command's error value as the interface's error type. */
function commandFailure(reason: unknown): Error {
  if (typeof reason === 'string') return new Error(reason);
  if (typeof reason === 'object' && reason !== null && !(reason instanceof Error)) {
    const { kind, status, message } = reason as RawCommandError;
    if (typeof kind === 'string' && COMMAND_ERROR_KINDS.includes(kind)) {
      return new CommandError(
        kind as CommandErrorKind,
        typeof message === 'string' ? message : '',
        typeof status === 'number' ? status : undefined,
      );
    }
  }
  if (reason instanceof Error) return reason;
  return new Error('Đã có lỗi xảy ra');
}

/**
 * Calls a native command by name with one argument object. Resolves with its
 * result; rejects with `CommandError` for structured errors and `Error` for
 * text errors. Outside the shell it rejects at once.
 */
export async function invokeCommand<T>(
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const b = bridge();
  if (!b) throw new Error(NOT_IN_SHELL_MESSAGE);
  try {
    return (await b.invoke(name, args)) as T;
  } catch (reason) {
    throw commandFailure(reason);
  }
}

/**
 * A channel the shell sends messages through while a command runs (such as
 * download progress). Pass it among the command's arguments; it travels to the
 * shell as `{channel: id}`. Close it once the command has finished.
 */
export interface EventChannel<T> {
  readonly id: string;
  readonly onMessage: (message: T) => void;
  close: () => void;
  toJSON: () => { channel: string };
}

let nextChannel = 1;

export function createEventChannel<T>(onMessage: (message: T) => void): EventChannel<T> {
  const id = `channel-${String(nextChannel++)}`;
  const stop = bridge()?.listen(id, (payload) => {
    onMessage(payload as T);
  });
  return {
    id,
    onMessage,
    close: () => {
      stop?.();
    },
    toJSON: () => ({ channel: id }),
  };
}

/** Subscribes to a window event from the shell; answers the unsubscribe function. */
export function onShellEvent<N extends ShellEventName>(
  name: N,
  handler: (payload: ShellEventPayloads[N]) => void,
): () => void {
  const stop = bridge()?.listen(name, (payload) => {
    handler(payload as ShellEventPayloads[N]);
  });
  return () => {
    stop?.();
  };
}

/** Hands an http(s), mailto or tel address to the system's default handler. */
export function openWithDefaultHandler(url: string): Promise<null> {
  return invokeCommand<null>('open_external', { url });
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
