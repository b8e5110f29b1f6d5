import { invokeCommand, isDesktopShell } from './shell';

/** One complaint of the server about a field of the request body. */
export interface ApiIssue {
  path: string;
  message: string;
}

/** The only error that a request to the Warehouse API raises. */
export class ApiError extends Error {
  // Declared only, so that a member without a value is absent rather than
  // present and undefined.
  /** The HTTP status of the refusing answer; absent when no readable answer arrived. */
  declare readonly status?: number;
  /** The field complaints of the answer, when it carried any well-formed ones. */
  declare readonly issues?: ApiIssue[];
  /** The body of the refusing answer as read: an object, a text, or absent. */
  declare readonly data?: unknown;

  constructor(
    message: string,
    details: { status?: number; issues?: ApiIssue[]; data?: unknown } = {},
  ) {
    super(message);
    this.name = 'ApiError';
    if (details.status !== undefined) Object.assign(this, { status: details.status });
    if (details.issues !== undefined) Object.assign(this, { issues: details.issues });
    if (details.data !== undefined) Object.assign(this, { data: details.data });
  }
}

/** The message for every failure that left no readable answer from the server. */
export const UNREACHABLE_MESSAGE = 'Không kết nối được máy chủ';

/** The message for anything that is not an error of the Warehouse API. */
export const UNEXPECTED_MESSAGE = 'Đã có lỗi xảy ra';

/** The text to show the user for any error. */
export function errorMessage(error: unknown): string {
  return error instanceof ApiError ? error.message : UNEXPECTED_MESSAGE;
}

// ---------------------------------------------------------------------------
// Server address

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

// ---------------------------------------------------------------------------
// Session token

/** The name under which the session token is kept. */
export const TOKEN_STORAGE_KEY = 'tk.token';

export interface TokenStore {
  /** Reads the stored token once at start; must finish before the session restores. */
  load: () => Promise<void>;
  /** The token held now, or undefined when nobody is signed in. */
  get: () => string | undefined;
  /** Holds a new token at once and writes it through to the persistent store. */
  set: (token: string) => Promise<void>;
  /** Forgets the token at once and removes it from the persistent store. */
  clear: () => Promise<void>;
}

function createTokenStore(): TokenStore {
  // Inside the desktop shell the token lives in the operating system's
  // protected per-user store, which is only reachable asynchronously. Request
  // headers are computed synchronously, so the token is mirrored in memory:
  // read once at start, and updated before every write goes through.
  let memory: string | undefined;

  const usable = (token: string | null | undefined) =>
    typeof token === 'string' && token !== '' ? token : undefined;

  return {
    load: async () => {
      if (isDesktopShell()) {
        try {
          memory = usable(await invokeCommand<string | null>('session_token_get'));
        } catch {
          // An unreadable store counts as no stored session; the user signs in again.
          memory = undefined;
        }
        return;
      }
      try {
        memory = usable(window.localStorage.getItem(TOKEN_STORAGE_KEY));
      } catch {
        memory = undefined;
      }
    },
    get: () => memory,
    set: async (token) => {
      memory = usable(token);
      if (isDesktopShell()) {
        try {
          await invokeCommand<null>('session_token_set', { token });
        } catch {
          // The session still works for this run; it only will not survive a restart.
        }
        return;
      }
      try {
        window.localStorage.setItem(TOKEN_STORAGE_KEY, token);
      } catch {
        // Same as above: storage that refuses the write only costs the restart.
      }
    },
    clear: async () => {
      memory = undefined;
      if (isDesktopShell()) {
        try {
          await invokeCommand<null>('session_token_clear');
        } catch {
          // The server side of a sign-out has already ended the token's use.
        }
        return;
      }
      try {
        window.localStorage.removeItem(TOKEN_STORAGE_KEY);
      } catch {
        // Nothing more can be done; the token in memory is gone.
      }
    },
  };
}

export const tokenStore: TokenStore = createTokenStore();

// ---------------------------------------------------------------------------
// Session-expired hook

let sessionExpiredHook: (() => void) | undefined;

/** Registers the callback run when the server rejects the session token, or drops it. */
export function onSessionExpired(callback?: () => void): void {
  sessionExpiredHook = callback;
}

/** Runs the session-expired callback, if one is registered. */
export function signalSessionExpired(): void {
  sessionExpiredHook?.();
}

// ---------------------------------------------------------------------------
// Requests

export type HttpMethod = 'GET' | 'HEAD' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

type QueryScalar = string | number | boolean;

/** A query value; absent values are left out and a list adds one pair per element. */
export type QueryValue = QueryScalar | readonly QueryScalar[] | null | undefined;

export interface CallOptions {
  /** Values of the path's `:name` segments. */
  params?: Readonly<Record<string, string | number>>;
  query?: Readonly<Record<string, QueryValue>>;
  /** Any JSON value; never sent with GET or HEAD. */
  body?: unknown;
  /** Cancels the request; a cancelled request fails like a lost connection. */
  signal?: AbortSignal;
}

const NO_BODY_STATUSES = new Set([101, 204, 205, 304]);

function buildPath(path: string, params: CallOptions['params']): string {
  return path
    .replace(/^\/+/, '')
    .split('/')
    .map((segment) => {
      if (!segment.startsWith(':')) return segment;
      const name = segment.slice(1);
      const value = params?.[name];
      // A missing value is a mistake in the calling code, not something a user can cause.
      if (value === undefined) throw new TypeError(`callApi: no value for :${name} in ${path}`);
      return encodeURIComponent(String(value));
    })
    .join('/');
}

function buildQuery(query: CallOptions['query']): string {
  const search = new URLSearchParams();
  for (const [name, value] of Object.entries(query ?? {})) {
    if (value === undefined || value === null) continue;
    const values: readonly QueryScalar[] = Array.isArray(value)
      ? (value as readonly QueryScalar[])
      : [value as QueryScalar];
    for (const item of values) search.append(name, String(item));
  }
  const text = search.toString();
  return text === '' ? '' : `?${text}`;
}

function isJsonMediaType(contentType: string | null): boolean {
  if (contentType === null) return false;
  const mediaType = (contentType.split(';')[0] ?? '').trim().toLowerCase();
  return mediaType === 'application/json' || /^application\/[^/\s]+\+json$/.test(mediaType);
}

/** Reads the answer's body by its content type: absent, parsed JSON, or text. */
async function readBody(response: Response): Promise<unknown> {
  if (NO_BODY_STATUSES.has(response.status) || response.body === null) return undefined;
  const text = await response.text();
  if (text === '') return undefined;
  // Invalid JSON under a JSON content type throws here and ends as the
  // connection failure, because no readable answer arrived.
  return isJsonMediaType(response.headers.get('Content-Type'))
    ? (JSON.parse(text) as unknown)
    : text;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function issuesOf(body: unknown): ApiIssue[] | undefined {
  if (!isRecord(body) || !Array.isArray(body['issues'])) return undefined;
  const issues: ApiIssue[] = [];
  for (const entry of body['issues'] as unknown[]) {
    if (!isRecord(entry)) continue;
    const { path, message } = entry;
    if (typeof path === 'string' && typeof message === 'string') issues.push({ path, message });
  }
  return issues.length > 0 ? issues : undefined;
}

function refusal(response: Response, body: unknown): ApiError {
  let message: string;
  if (isRecord(body) && typeof body['message'] === 'string') message = body['message'];
  else if (typeof body === 'string') message = body;
  else message = `${response.status} ${response.statusText}`.trim();
  const issues = issuesOf(body);
  return new ApiError(message, {
    status: response.status,
    data: body,
    ...(issues ? { issues } : {}),
  });
}

/** A client bound to one server address. */
export class ApiClient {
  readonly baseUrl: string;

  constructor(baseUrl: string) {
    this.baseUrl = normalizeApiUrl(baseUrl);
  }

  /** Performs one request; answers the parsed body of a 2xx answer or raises ApiError. */
  async call<T = unknown>(method: HttpMethod, path: string, options: CallOptions = {}): Promise<T> {
    const url = `${this.baseUrl}/${buildPath(path, options.params)}${buildQuery(options.query)}`;
    const headers: Record<string, string> = {};
    // Read at send time, so that a token stored a moment ago is used at once.
    const token = tokenStore.get();
    if (token !== undefined) headers['authorization'] = `Bearer ${token}`;
    const init: RequestInit = { method, headers };
    if (options.body !== undefined && method !== 'GET' && method !== 'HEAD') {
      headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(options.body);
    }
    if (options.signal) init.signal = options.signal;

    let response: Response;
    let body: unknown;
    try {
      response = await fetch(url, init);
      // A wrong password at sign-in is answered 401 too, and must not end a session.
      const finalUrl = response.url === '' ? url : response.url;
      if (response.status === 401 && !finalUrl.endsWith('/auth/login')) signalSessionExpired();
      body = await readBody(response);
    } catch {
      throw new ApiError(UNREACHABLE_MESSAGE);
    }
    if (response.ok) return body as T;
    throw refusal(response, body);
  }
}

// Every caller reaches the server through `callApi`, which forwards to the
// client of the current address, so a screen opened before the address
// changed sends its next request to the new one.
let current = new ApiClient(defaultApiUrl());

/** The server address in use, normalised. */
export function getApiUrl(): string {
  return current.baseUrl;
}

/** Points every later request at another server. */
export function setApiUrl(text: string): void {
  current = new ApiClient(text);
}

/** Performs one request against the current server; see ApiClient.call. */
export function callApi<T = unknown>(
  method: HttpMethod,
  path: string,
  options: CallOptions = {},
): Promise<T> {
  return current.call<T>(method, path, options);
}
