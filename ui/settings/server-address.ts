import { getApiUrl, normalizeApiUrl, setApiUrl } from '../core/api-client';
import { invokeCommand, isDesktopShell } from '../core/shell';

/**
 * Local storage key of the server address. Inside the desktop shell it is a
 * copy of the address file; in a plain browser it is the only store.
 */
export const API_URL_STORAGE_KEY = 'tk.apiUrl';

/** Time allowed for the connection check, in milliseconds. */
export const CONNECTION_CHECK_TIME_LIMIT_MS = 5000;

export const INVALID_SCHEME_MESSAGE = 'Địa chỉ phải bắt đầu bằng http:// hoặc https://';
export const INVALID_ADDRESS_MESSAGE = 'Địa chỉ máy chủ không hợp lệ';

function readLocalCopy(): string | null {
  try {
    return window.localStorage.getItem(API_URL_STORAGE_KEY);
  } catch {
    // Storage disabled by the browser counts as nothing stored.
    return null;
  }
}

/**
 * Applies the stored server address before the first screen is drawn.
 * Inside the shell the address file wins over the local copy, because the
 * file survives updates and reinstallation while local storage may not.
 * Answers whether an address was found and applied.
 */
export async function loadStoredApiUrl(): Promise<boolean> {
  let stored = normalizeApiUrl(readLocalCopy() ?? '');
  if (isDesktopShell()) {
    try {
      const fromFile = await invokeCommand<string | null>('get_api_url');
      if (typeof fromFile === 'string' && normalizeApiUrl(fromFile) !== '') {
        stored = normalizeApiUrl(fromFile);
      }
    } catch {
      // An unreadable file leaves the local copy, or the default, in force.
    }
  }
  // A blank value would leave the program without any server to talk to, so
  // it counts as nothing stored and the built-in default stays.
  if (stored === '') return false;
  setApiUrl(stored);
  return true;
}

export type ApiUrlCheck = { ok: true; url: string } | { ok: false; message: string };

const SCHEME_AND_START = /^https?:\/\/[^/\s]/i;
const WHITE_SPACE = /\s/;

/** Checks an address typed by the user; answers the normalised address or the message to show. */
export function validateApiUrl(text: string): ApiUrlCheck {
  const trimmed = text.trim();
  if (!SCHEME_AND_START.test(trimmed) || WHITE_SPACE.test(trimmed)) {
    return { ok: false, message: INVALID_SCHEME_MESSAGE };
  }
  let parsed: URL;
  try {
    parsed = new URL(trimmed);
  } catch {
    return { ok: false, message: INVALID_ADDRESS_MESSAGE };
  }
  if ((parsed.protocol !== 'http:' && parsed.protocol !== 'https:') || parsed.hostname === '') {
    return { ok: false, message: INVALID_ADDRESS_MESSAGE };
  }
  return { ok: true, url: normalizeApiUrl(trimmed) };
}

function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return '';
}

/**
 * Stores an address that `validateApiUrl` accepted and makes it the current
 * one. Raises an Error carrying the shell's message when the address file
 * cannot be written; nothing changes then.
 */
export async function saveApiUrl(address: string): Promise<string> {
  const url = normalizeApiUrl(address);
  if (isDesktopShell()) {
    try {
      await invokeCommand<null>('set_api_url', { url });
    } catch (error) {
      throw new Error(messageOf(error), { cause: error });
    }
    try {
      window.localStorage.setItem(API_URL_STORAGE_KEY, url);
    } catch {
      // The file is what counts inside the shell; the copy is only a convenience.
    }
  } else {
    // Outside the shell local storage is the only store, so its failure is the save's.
    window.localStorage.setItem(API_URL_STORAGE_KEY, url);
  }
  setApiUrl(url);
  return url;
}

export type ConnectionCheck = { ok: true } | { ok: false; message: string };

export interface ConnectionCheckOptions {
  /** Cancels the check; it then answers "Đã hủy kiểm tra kết nối". */
  signal?: AbortSignal;
  timeoutMs?: number;
}

const NOT_OK = (message: string): ConnectionCheck => ({ ok: false, message });

function isHealthy(text: string): boolean {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return false;
  }
  return typeof body === 'object' && body !== null && (body as { ok?: unknown }).ok === true;
}

/**
 * Asks the server at `address` whether it is up (GET health, without the
 * session token). Never raises: every outcome is an answer, so the sign-in
 * screen can show it as it is.
 */
export async function checkServerConnection(
  address: string = getApiUrl(),
  { signal, timeoutMs = CONNECTION_CHECK_TIME_LIMIT_MS }: ConnectionCheckOptions = {},
): Promise<ConnectionCheck> {
  const url = normalizeApiUrl(address);
  if (url === '') return NOT_OK('Chưa có địa chỉ máy chủ API');
  if (signal?.aborted) return NOT_OK('Đã hủy kiểm tra kết nối');

  // One controller ends the request for either reason; the first reason to
  // arrive is remembered so that the answer names the right one.
  const controller = new AbortController();
  let endedBy: 'caller' | 'time limit' | undefined;
  const onCallerAbort = () => {
    endedBy ??= 'caller';
    controller.abort();
  };
  signal?.addEventListener('abort', onCallerAbort, { once: true });
  const timer = setTimeout(() => {
    endedBy ??= 'time limit';
    controller.abort();
  }, timeoutMs);

  try {
    const response = await fetch(`${url}/health`, {
      method: 'GET',
      headers: { Accept: 'application/json' },
      cache: 'no-store',
      signal: controller.signal,
    });
    if (!response.ok) return NOT_OK(`Máy chủ phản hồi lỗi (HTTP ${response.status})`);
    // The body is read inside the same limit: a server that sends its headers
    // and then stalls has not answered in time either.
    const text = await response.text();
    return isHealthy(text) ? { ok: true } : NOT_OK('Phản hồi kiểm tra kết nối không hợp lệ');
  } catch {
    if (endedBy === 'caller') return NOT_OK('Đã hủy kiểm tra kết nối');
    if (endedBy === 'time limit') return NOT_OK('Máy chủ không phản hồi kịp thời');
    return NOT_OK('Không kết nối được tới máy chủ API');
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', onCallerAbort);
  }
}

/**
 * Reloads the whole interface. After a change of server this empties every
 * cache and starts again at the sign-in screen.
 */
export function reloadProgram(): void {
  window.location.reload();
}
