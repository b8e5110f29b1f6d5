import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  ApiError,
  callApi,
  errorMessage,
  getApiUrl,
  normalizeApiUrl,
  onSessionExpired,
  setApiUrl,
  signalSessionExpired,
  tokenStore,
} from './api-client';
import { installFakeFetch, jsonResponse, sentHeaders } from './fake-fetch';
import { invokeCommand, isDesktopShell } from './shell';

vi.mock('./shell', () => ({ isDesktopShell: vi.fn(() => false), invokeCommand: vi.fn() }));

const SERVER = 'http://127.0.0.1:3000';

beforeEach(async () => {
  setApiUrl(SERVER);
  await tokenStore.clear();
  onSessionExpired(undefined);
});

afterEach(() => {
  vi.mocked(isDesktopShell).mockReturnValue(false);
});

/** Runs a call that must fail and answers its error. */
async function failure(call: Promise<unknown>): Promise<ApiError> {
  const error: unknown = await call.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

describe('server address', () => {
  it.each([
    ['  http://kho.local:3000//  ', 'http://kho.local:3000'],
    ['\thttps://api.example.vn/kho/\n', 'https://api.example.vn/kho'],
    ['http://10.0.0.5', 'http://10.0.0.5'],
    ['///', ''],
  ])('normalises %j to %j', (input, expected) => {
    expect(normalizeApiUrl(input)).toBe(expected);
  });

  it('sends requests to the address without the spaces and trailing slashes it was typed with', async () => {
    const fetchMock = installFakeFetch({ 'GET users': { json: { rows: [], total: 0 } } });
    setApiUrl('  http://kho.local:3000//  ');
    expect(getApiUrl()).toBe('http://kho.local:3000');
    await callApi('GET', 'users');
    expect(fetchMock.mock.calls[0]?.[0]).toBe('http://kho.local:3000/users');
  });

  it('sends the very next request to a new address, also for callers set up earlier', async () => {
    const fetchMock = installFakeFetch({ 'GET health': { json: { ok: true } } });
    // A screen holding the function from before the change.
    const screenRead = () => callApi('GET', 'health');
    await screenRead();
    setApiUrl('http://192.168.1.20:3000/');
    await screenRead();
    expect(fetchMock.mock.calls.map((call) => call[0])).toEqual([
      `${SERVER}/health`,
      'http://192.168.1.20:3000/health',
    ]);
  });
});

describe('building a request', () => {
  it('joins the path, fills :name segments and encodes the query', async () => {
    const fetchMock = installFakeFetch({ 'POST sales-orders/42/confirm': { json: {} } });
    await callApi('POST', '/sales-orders/:id/confirm', {
      params: { id: 42 },
      query: { q: 'bánh & kẹo', page: 2, empty: undefined, none: null, status: ['nhap', 'huy'] },
    });
    expect(fetchMock.mock.calls[0]?.[0]).toBe(
      `${SERVER}/sales-orders/42/confirm?q=b%C3%A1nh+%26+k%E1%BA%B9o&page=2&status=nhap&status=huy`,
    );
  });

  it('encodes a path value so that it cannot add segments', async () => {
    const fetchMock = installFakeFetch({});
    await callApi('GET', 'products/:id', { params: { id: '../users' } }).catch(() => undefined);
    expect(fetchMock.mock.calls[0]?.[0]).toBe(`${SERVER}/products/..%2Fusers`);
  });

  it('sends a JSON body with its content type, and never a body with GET', async () => {
    const fetchMock = installFakeFetch({
      'PATCH users/7': { json: {} },
      'GET users': { json: {} },
    });
    await callApi('PATCH', 'users/:id', { params: { id: 7 }, body: { fullName: 'Lê Văn A' } });
    await callApi('GET', 'users', { body: { ignored: true } });
    const [patch, get] = fetchMock.mock.calls;
    expect(patch?.[1]?.body).toBe('{"fullName":"Lê Văn A"}');
    expect(sentHeaders(patch?.[1])['content-type']).toBe('application/json');
    expect(get?.[1]?.body).toBeUndefined();
    expect(sentHeaders(get?.[1])).not.toHaveProperty('content-type');
  });

  it('carries the bearer token only while one is held, read when the request is sent', async () => {
    const fetchMock = installFakeFetch({ 'GET auth/me': { json: {} } });
    await callApi('GET', 'auth/me');
    await tokenStore.set('tok-1');
    await callApi('GET', 'auth/me');
    await tokenStore.clear();
    await callApi('GET', 'auth/me');
    expect(fetchMock.mock.calls.map((call) => sentHeaders(call[1])['authorization'])).toEqual([
      undefined,
      'Bearer tok-1',
      undefined,
    ]);
  });
});

describe('reading the answer', () => {
  it.each<[string, Response, unknown]>([
    ['JSON', jsonResponse({ id: 1 }), { id: 1 }],
    [
      'a +json media type',
      new Response('{"a":1}', {
        headers: { 'Content-Type': 'Application/Vnd.Kho+JSON; charset=utf-8' },
      }),
      { a: 1 },
    ],
    ['text', new Response('xin chào', { headers: { 'Content-Type': 'text/plain' } }), 'xin chào'],
    ['no content type', new Response('{"a":1}'), '{"a":1}'],
    ['204', new Response(null, { status: 204 }), undefined],
    [
      'an empty JSON answer',
      new Response('', { headers: { 'Content-Type': 'application/json' } }),
      undefined,
    ],
  ])('returns %s as read', async (_case, response, expected) => {
    installFakeFetch({ 'GET x': response });
    await expect(callApi('GET', 'x')).resolves.toEqual(expected);
  });

  it.each<[string, Response, string]>([
    ['the JSON message', jsonResponse({ message: 'Không đủ tồn kho' }, 409), 'Không đủ tồn kho'],
    ['a text body', new Response('Proxy error', { status: 500 }), 'Proxy error'],
    ['a JSON text', jsonResponse('', 400), ''],
    [
      'status and status text when empty',
      new Response('', { status: 502, statusText: 'Bad Gateway' }),
      '502 Bad Gateway',
    ],
    [
      'status and status text when the message is not text',
      jsonResponse({ message: 42 }, 503, 'Service Unavailable'),
      '503 Service Unavailable',
    ],
  ])('a refusal carries %s', async (_case, response, message) => {
    installFakeFetch({ 'GET x': response });
    const error = await failure(callApi('GET', 'x'));
    expect(error.message).toBe(message);
    expect(error.status).toBe(response.status);
  });

  it('keeps the body of a refusal as data', async () => {
    const body = { message: 'Phiếu đã bị thay đổi', currentVersion: 4 };
    installFakeFetch({ 'PUT x': jsonResponse(body, 409) });
    const error = await failure(callApi('PUT', 'x', { body: {} }));
    expect(error.data).toEqual(body);
    expect(error.issues).toBeUndefined();
  });

  it.each<[string, unknown, unknown]>([
    [
      'keeps well-formed entries with only path and message',
      [
        { path: 'lines.0.qty', message: 'Số lượng phải lớn hơn 0', code: 'x' },
        { path: 3, message: 'số' },
        { path: 'code', message: null },
        'lines.1',
        null,
      ],
      [{ path: 'lines.0.qty', message: 'Số lượng phải lớn hơn 0' }],
    ],
    ['leaves issues absent when no entry survives', [{ path: 1, message: 'x' }, {}], undefined],
    ['leaves issues absent when they are not a list', { path: 'a', message: 'b' }, undefined],
  ])('issues: %s', async (_case, issues, expected) => {
    installFakeFetch({ 'POST x': jsonResponse({ message: 'Dữ liệu chưa hợp lệ', issues }, 422) });
    const error = await failure(callApi('POST', 'x', { body: {} }));
    expect(error.issues).toEqual(expected);
  });

  it.each<[string, () => Response | Error]>([
    ['the network fails', () => new TypeError('Failed to fetch')],
    ['the request is aborted', () => new DOMException('aborted', 'AbortError')],
    [
      'a JSON answer is not valid JSON',
      () => new Response('<html>', { headers: { 'Content-Type': 'application/json' } }),
    ],
    [
      'a refusal is not valid JSON',
      () => new Response('{', { status: 500, headers: { 'Content-Type': 'application/json' } }),
    ],
  ])('fails with the unreachable message, and nothing else, when %s', async (_case, answer) => {
    installFakeFetch({ 'GET x': answer });
    const error = await failure(callApi('GET', 'x'));
    expect(error.message).toBe('Không kết nối được máy chủ');
    expect(error).not.toHaveProperty('status');
    expect(error).not.toHaveProperty('issues');
    expect(error).not.toHaveProperty('data');
  });
});

describe('the session-expired hook', () => {
  it('runs once on a 401, before the caller sees the error, which still has status 401', async () => {
    const order: string[] = [];
    onSessionExpired(() => order.push('hook'));
    installFakeFetch({
      'GET products': { status: 401, json: { message: 'Phiên đăng nhập đã hết hạn' } },
    });
    const error = await failure(
      callApi('GET', 'products').catch((e: unknown) => {
        order.push('caller');
        throw e;
      }),
    );
    expect(order).toEqual(['hook', 'caller']);
    expect(error.status).toBe(401);
    expect(error.message).toBe('Phiên đăng nhập đã hết hạn');
  });

  it('does not run for a 401 to the sign-in, whose message is shown as it is', async () => {
    const hook = vi.fn();
    onSessionExpired(hook);
    installFakeFetch({
      'POST auth/login': { status: 401, json: { message: 'Tài khoản hoặc mật khẩu không đúng' } },
    });
    const error = await failure(
      callApi('POST', 'auth/login', { body: { login: 'a', password: 'b' } }),
    );
    expect(hook).not.toHaveBeenCalled();
    expect(error.message).toBe('Tài khoản hoặc mật khẩu không đúng');
  });

  it('does not run for other refusals, and not after it was dropped', async () => {
    const hook = vi.fn();
    onSessionExpired(hook);
    installFakeFetch({ 'GET a': { status: 403, json: {} }, 'GET b': { status: 401, json: {} } });
    await failure(callApi('GET', 'a'));
    onSessionExpired(undefined);
    await failure(callApi('GET', 'b'));
    signalSessionExpired();
    expect(hook).not.toHaveBeenCalled();
  });

  it('can be run by requests made outside the client', () => {
    const hook = vi.fn();
    onSessionExpired(hook);
    signalSessionExpired();
    expect(hook).toHaveBeenCalledTimes(1);
  });
});

describe('errorMessage', () => {
  it.each<[unknown, string]>([
    [new ApiError('Không đủ tồn kho', { status: 409 }), 'Không đủ tồn kho'],
    [new TypeError('x is undefined'), 'Đã có lỗi xảy ra'],
    ['text', 'Đã có lỗi xảy ra'],
    [undefined, 'Đã có lỗi xảy ra'],
  ])('for %o is %j', (error, expected) => {
    expect(errorMessage(error)).toBe(expected);
  });
});

describe('tokenStore', () => {
  it('outside the desktop shell keeps the token in local storage', async () => {
    await tokenStore.set('abc');
    expect(window.localStorage.getItem('tk.token')).toBe('abc');
    window.localStorage.setItem('tk.token', 'from-last-run');
    await tokenStore.load();
    expect(tokenStore.get()).toBe('from-last-run');
    await tokenStore.clear();
    expect(window.localStorage.getItem('tk.token')).toBeNull();
    expect(tokenStore.get()).toBeUndefined();
  });

  it('inside the shell uses the protected native store and never local storage', async () => {
    vi.mocked(isDesktopShell).mockReturnValue(true);
    const invoke = vi.mocked(invokeCommand).mockResolvedValue('stored-token');
    await tokenStore.load();
    expect(tokenStore.get()).toBe('stored-token');
    await tokenStore.set('new-token');
    expect(tokenStore.get()).toBe('new-token');
    await tokenStore.clear();
    expect(tokenStore.get()).toBeUndefined();
    expect(invoke.mock.calls).toEqual([
      ['session_token_get'],
      ['session_token_set', { token: 'new-token' }],
      ['session_token_clear'],
    ]);
    expect(window.localStorage.getItem('tk.token')).toBeNull();
  });

  it('inside the shell treats an unreadable native store as no token', async () => {
    vi.mocked(isDesktopShell).mockReturnValue(true);
    vi.mocked(invokeCommand).mockRejectedValue(new Error('keyring locked'));
    await tokenStore.load();
    expect(tokenStore.get()).toBeUndefined();
  });
});
