/** Local storage key of the server address chosen by the user. */
export const API_URL_STORAGE_KEY = 'tk.apiUrl';

const BUILT_IN_API_URL = 'http://127.0.0.1:3000';

/** Trims surrounding white space and removes every trailing "/". */
export function normalizeApiUrl(text: string): string {
  return text.trim().replace(/\/+$/, '');
}

/**
 * The address built into the program. A packaged build may replace it through
 * VITE_DEFAULT_API_URL; an empty setting keeps the built-in value.
 */
export function defaultApiUrl(): string {
  const configured = normalizeApiUrl(import.meta.env.VITE_DEFAULT_API_URL ?? '');
  return configured === '' ? BUILT_IN_API_URL : configured;
}

/** The server address in use: the stored choice when there is one, else the default. */
export function getApiUrl(): string {
  let stored: string | null = null;
  try {
    stored = window.localStorage.getItem(API_URL_STORAGE_KEY);
  } catch {
    // Storage can be disabled by the browser; that counts as no stored address.
  }
  const normalized = normalizeApiUrl(stored ?? '');
  return normalized === '' ? defaultApiUrl() : normalized;
}

const HEALTH_TIME_LIMIT_MS = 5000;

/**
 * Asks the server at `apiUrl` whether it is up. Only an answer whose JSON body
 * has `ok` exactly true counts; any other status, body or failure means the
 * server cannot be used.
 */
export async function isServerUp(apiUrl: string, signal?: AbortSignal): Promise<boolean> {
  const timeout = AbortSignal.timeout(HEALTH_TIME_LIMIT_MS);
  try {
    const response = await fetch(`${normalizeApiUrl(apiUrl)}/health`, {
      method: 'GET',
      headers: { Accept: 'application/json' },
      signal: signal ? AbortSignal.any([signal, timeout]) : timeout,
    });
    if (!response.ok) return false;
    const body: unknown = await response.json();
    return typeof body === 'object' && body !== null && (body as { ok?: unknown }).ok === true;
  } catch {
    return false;
  }
}
