import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { getApiUrl, setApiUrl } from '../core/api-client';
import { invokeCommand, isDesktopShell } from '../core/shell';
import {
  API_URL_STORAGE_KEY,
  checkServerConnection,
  INVALID_ADDRESS_MESSAGE,
  INVALID_SCHEME_MESSAGE,
  loadStoredApiUrl,
  saveApiUrl,
  validateApiUrl,
} from './server-address';

vi.mock('../core/shell', () => ({
  isDesktopShell: vi.fn(),
  invokeCommand: vi.fn(),
}));

// The client keeps the address in memory; this stand-in does the same.
vi.mock('../core/api-client', async (importOriginal) => {
  const { normalizeApiUrl } = await importOriginal<typeof import('../core/api-client')>();
  let current = 'http://127.0.0.1:3000';
  return {
    normalizeApiUrl,
    getApiUrl: vi.fn(() => current),
    setApiUrl: vi.fn((text: string) => {
      current = normalizeApiUrl(text);
    }),
  };
});

const inShell = vi.mocked(isDesktopShell);
const invoke = vi.mocked(invokeCommand);

beforeEach(() => {
  vi.clearAllMocks();
  setApiUrl('http://127.0.0.1:3000');
  vi.mocked(setApiUrl).mockClear();
  inShell.mockReturnValue(false);
});

describe('loadStoredApiUrl', () => {
  it.each<
    [string, { local?: string; shell?: boolean; file?: () => Promise<unknown> }, string | null]
  >([
    ['nothing is stored', {}, null],
    ['the local copy is white space only', { local: '  \t ' }, null],
    [
      'the local copy is the only store',
      { local: ' http://10.0.0.5:3000/ ' },
      'http://10.0.0.5:3000',
    ],
    [
      'the file and the local copy disagree',
      {
        local: 'http://local.example:3000',
        shell: true,
        file: () => Promise.resolve('https://file.example:8443'),
      },
      'https://file.example:8443',
    ],
    [
      'the file is missing',
      { local: 'http://local.example:3000', shell: true, file: () => Promise.resolve(null) },
      'http://local.example:3000',
    ],
    [
      'reading the file fails',
      {
        local: 'http://local.example:3000',
        shell: true,
        file: () => Promise.reject(new Error('x')),
      },
      'http://local.example:3000',
    ],
    [
      'only the file has an address',
      { shell: true, file: () => Promise.resolve('http://f:1') },
      'http://f:1',
    ],
  ])('when %s', async (_case, { local, shell = false, file }, expected) => {
    if (local !== undefined) window.localStorage.setItem(API_URL_STORAGE_KEY, local);
    inShell.mockReturnValue(shell);
    if (file) invoke.mockImplementation(file);

    await expect(loadStoredApiUrl()).resolves.toBe(expected !== null);

    if (expected === null) expect(setApiUrl).not.toHaveBeenCalled();
    else expect(setApiUrl).toHaveBeenCalledWith(expected);
    if (shell) expect(invoke).toHaveBeenCalledWith('get_api_url');
  });
});

describe('validateApiUrl', () => {
  it.each([
    ['http://192.168.1.10:3000', 'http://192.168.1.10:3000'],
    ['  HTTPS://Kho.Example.vn:8443/ ', 'HTTPS://Kho.Example.vn:8443'],
    ['https://kho.example.vn/api//', 'https://kho.example.vn/api'],
  ])('accepts %j as %j', (text, url) => {
    expect(validateApiUrl(text)).toEqual({ ok: true, url });
  });

  it.each([
    ['http://kho .example.vn', INVALID_SCHEME_MESSAGE],
    ['http://kho.example.vn/a b', INVALID_SCHEME_MESSAGE],
    ['ftp://kho.example.vn', INVALID_SCHEME_MESSAGE],
    ['kho.example.vn:3000', INVALID_SCHEME_MESSAGE],
    ['http://', INVALID_SCHEME_MESSAGE],
    ['https:///kho', INVALID_SCHEME_MESSAGE],
    ['', INVALID_SCHEME_MESSAGE],
    ['http://[::1', INVALID_ADDRESS_MESSAGE],
    ['http://kho.example.vn:99999', INVALID_ADDRESS_MESSAGE],
  ])('refuses %j', (text, message) => {
    expect(validateApiUrl(text)).toEqual({ ok: false, message });
  });
});

describe('saveApiUrl', () => {
  it('inside the shell writes the file, then the local copy, then uses the address', async () => {
    inShell.mockReturnValue(true);
    invoke.mockResolvedValue(null);

    await expect(saveApiUrl('http://10.0.0.7:3000/')).resolves.toBe('http://10.0.0.7:3000');

    expect(invoke).toHaveBeenCalledWith('set_api_url', { url: 'http://10.0.0.7:3000' });
    expect(window.localStorage.getItem(API_URL_STORAGE_KEY)).toBe('http://10.0.0.7:3000');
    expect(getApiUrl()).toBe('http://10.0.0.7:3000');
  });

  it.each([
    ['a text', 'Permission denied (os error 13)', 'Permission denied (os error 13)'],
    ['an error', new Error('Read-only file system'), 'Read-only file system'],
  ])(
    'raises the shell failure given as %s and changes nothing',
    async (_case, failure, message) => {
      inShell.mockReturnValue(true);
      invoke.mockRejectedValue(failure);

      await expect(saveApiUrl('http://10.0.0.7:3000')).rejects.toThrow(message);

      expect(window.localStorage.getItem(API_URL_STORAGE_KEY)).toBeNull();
      expect(setApiUrl).not.toHaveBeenCalled();
    },
  );

  it('inside the shell ignores a local copy that cannot be written', async () => {
    inShell.mockReturnValue(true);
    invoke.mockResolvedValue(null);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });

    await expect(saveApiUrl('http://10.0.0.7:3000')).resolves.toBe('http://10.0.0.7:3000');
    expect(getApiUrl()).toBe('http://10.0.0.7:3000');
  });

  it('outside the shell keeps the address in local storage only, and its failure is raised', async () => {
    await expect(saveApiUrl(' http://10.0.0.8:3000/ ')).resolves.toBe('http://10.0.0.8:3000');
    expect(window.localStorage.getItem(API_URL_STORAGE_KEY)).toBe('http://10.0.0.8:3000');
    expect(invoke).not.toHaveBeenCalled();

    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await expect(saveApiUrl('http://10.0.0.9:3000')).rejects.toThrow('full');
    expect(getApiUrl()).toBe('http://10.0.0.8:3000');
  });
});

describe('checkServerConnection', () => {
  const json = (body: unknown, status = 200) =>
    new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

  // A server that never answers: the request ends only when it is aborted.
  const silentServer = (_url: string, init: RequestInit) =>
    new Promise<Response>((_resolve, reject) => {
      init.signal?.addEventListener('abort', () => {
        reject(new DOMException('The operation was aborted.', 'AbortError'));
      });
    });

  beforeEach(() => {
    vi.useFakeTimers();
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it('asks GET <address>/health without the session token', async () => {
    const fetchMock = vi.fn().mockResolvedValue(json({ ok: true }));
    vi.stubGlobal('fetch', fetchMock);

    await expect(checkServerConnection(' http://10.0.0.5:3000/ ')).resolves.toEqual({ ok: true });

    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe('http://10.0.0.5:3000/health');
    expect(init.method).toBe('GET');
    expect(new Headers(init.headers).has('authorization')).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('checks the current address by default', async () => {
    const fetchMock = vi.fn().mockResolvedValue(json({ ok: true }));
    vi.stubGlobal('fetch', fetchMock);
    setApiUrl('https://kho.example.vn/api');

    await checkServerConnection();
    expect(fetchMock.mock.calls[0]?.[0]).toBe('https://kho.example.vn/api/health');
  });

  it.each<[string, () => Promise<Response>, string]>([
    [
      'ok is false',
      () => Promise.resolve(json({ ok: false })),
      'Phản hồi kiểm tra kết nối không hợp lệ',
    ],
    [
      'ok is the text "true"',
      () => Promise.resolve(json({ ok: 'true' })),
      'Phản hồi kiểm tra kết nối không hợp lệ',
    ],
    [
      'the body is not JSON',
      () => Promise.resolve(new Response('<html></html>')),
      'Phản hồi kiểm tra kết nối không hợp lệ',
    ],
    [
      'the status is 503',
      () => Promise.resolve(json({ ok: true }, 503)),
      'Máy chủ phản hồi lỗi (HTTP 503)',
    ],
    [
      'the connection is refused',
      () => Promise.reject(new TypeError('Failed to fetch')),
      'Không kết nối được tới máy chủ API',
    ],
  ])('is not ok when %s, and leaves no timer behind', async (_case, answer, message) => {
    vi.stubGlobal('fetch', vi.fn().mockImplementation(answer));

    await expect(checkServerConnection('http://10.0.0.5:3000')).resolves.toEqual({
      ok: false,
      message,
    });
    expect(vi.getTimerCount()).toBe(0);
  });

  it('gives up after 5 seconds of silence', async () => {
    vi.stubGlobal('fetch', vi.fn().mockImplementation(silentServer));
    let answer: unknown;
    void checkServerConnection('http://10.0.0.5:3000').then((a) => (answer = a));

    await vi.advanceTimersByTimeAsync(4999);
    expect(answer).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(answer).toEqual({ ok: false, message: 'Máy chủ không phản hồi kịp thời' });
    expect(vi.getTimerCount()).toBe(0);
  });

  it('also counts a body that stalls past the limit as silence', async () => {
    // Headers arrive at once; the body never ends until the request is aborted.
    vi.stubGlobal(
      'fetch',
      vi.fn().mockImplementation((_url: string, init: RequestInit) => {
        const body = new ReadableStream<Uint8Array>({
          start: (stream) => {
            init.signal?.addEventListener('abort', () => {
              stream.error(new DOMException('The operation was aborted.', 'AbortError'));
            });
          },
        });
        return Promise.resolve(new Response(body));
      }),
    );
    const answer = checkServerConnection('http://10.0.0.5:3000', { timeoutMs: 200 });
    await vi.advanceTimersByTimeAsync(200);
    await expect(answer).resolves.toEqual({
      ok: false,
      message: 'Máy chủ không phản hồi kịp thời',
    });
  });

  it('tells a cancel by the caller from the time limit', async () => {
    const fetchMock = vi.fn().mockImplementation(silentServer);
    vi.stubGlobal('fetch', fetchMock);
    const controller = new AbortController();

    const answer = checkServerConnection('http://10.0.0.5:3000', { signal: controller.signal });
    await vi.advanceTimersByTimeAsync(1000);
    controller.abort();

    await expect(answer).resolves.toEqual({ ok: false, message: 'Đã hủy kiểm tra kết nối' });
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each<[string, () => Parameters<typeof checkServerConnection>, string]>([
    ['the address is blank', () => [' / '], 'Chưa có địa chỉ máy chủ API'],
    [
      'the signal is already set',
      () => ['http://10.0.0.5:3000', { signal: AbortSignal.abort() }],
      'Đã hủy kiểm tra kết nối',
    ],
  ])('sends nothing when %s', async (_case, args, message) => {
    const fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);

    await expect(checkServerConnection(...args())).resolves.toEqual({ ok: false, message });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
