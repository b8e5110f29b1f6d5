import { describe, expect, it, vi } from 'vitest';

import { API_URL_STORAGE_KEY, getApiUrl, isServerUp, normalizeApiUrl } from './api-url';

describe('normalizeApiUrl', () => {
  it.each([
    ['http://127.0.0.1:3000', 'http://127.0.0.1:3000'],
    ['  http://kho.local:8080  ', 'http://kho.local:8080'],
    ['https://api.example.vn/', 'https://api.example.vn'],
    ['https://api.example.vn/kho///', 'https://api.example.vn/kho'],
    ['\thttp://10.0.0.5/ \n', 'http://10.0.0.5'],
    ['https://api.example.vn/a/b', 'https://api.example.vn/a/b'],
    ['///', ''],
    ['   ', ''],
  ])('%j becomes %j', (input, expected) => {
    expect(normalizeApiUrl(input)).toBe(expected);
  });
});

describe('getApiUrl', () => {
  it('uses the built-in address when nothing is stored', () => {
    expect(getApiUrl()).toBe('http://127.0.0.1:3000');
  });

  it('prefers the stored address, normalised', () => {
    window.localStorage.setItem(API_URL_STORAGE_KEY, ' https://kho.example.vn/api/ ');
    expect(getApiUrl()).toBe('https://kho.example.vn/api');
  });

  it('ignores a stored address that is blank', () => {
    window.localStorage.setItem(API_URL_STORAGE_KEY, '  / ');
    expect(getApiUrl()).toBe('http://127.0.0.1:3000');
  });

  it('takes the default from the build setting when one is given', () => {
    vi.stubEnv('VITE_DEFAULT_API_URL', 'https://may-chu.example.vn/');
    expect(getApiUrl()).toBe('https://may-chu.example.vn');
    window.localStorage.setItem(API_URL_STORAGE_KEY, 'http://10.0.0.9:3000');
    expect(getApiUrl()).toBe('http://10.0.0.9:3000');
  });

  it('falls back to the default when storage cannot be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(getApiUrl()).toBe('http://127.0.0.1:3000');
  });
});

describe('isServerUp', () => {
  const json = (body: unknown, status = 200) =>
    new Response(JSON.stringify(body), {
      status,
      headers: { 'Content-Type': 'application/json' },
    });

  it('asks GET <address>/health, without a doubled slash', async () => {
    const fetchMock = vi.fn().mockResolvedValue(json({ ok: true }));
    vi.stubGlobal('fetch', fetchMock);
    await expect(isServerUp('http://127.0.0.1:3000/')).resolves.toBe(true);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock.mock.calls[0]?.[0]).toBe('http://127.0.0.1:3000/health');
    expect(fetchMock.mock.calls[0]?.[1]).toMatchObject({ method: 'GET' });
  });

  it.each<[string, () => Promise<Response>]>([
    ['ok is false', () => Promise.resolve(json({ ok: false }))],
    ['ok is the text "true"', () => Promise.resolve(json({ ok: 'true' }))],
    ['ok is missing', () => Promise.resolve(json({ status: 'up' }))],
    ['the body is null', () => Promise.resolve(json(null))],
    ['the body is not JSON', () => Promise.resolve(new Response('<html>proxy</html>'))],
    [
      'the status is an error even though ok is true',
      () => Promise.resolve(json({ ok: true }, 503)),
    ],
    ['the network fails', () => Promise.reject(new TypeError('Failed to fetch'))],
  ])('answers false when %s', async (_case, answer) => {
    vi.stubGlobal('fetch', vi.fn().mockImplementation(answer));
    await expect(isServerUp('http://127.0.0.1:3000')).resolves.toBe(false);
  });

  it('answers false once the caller cancels', async () => {
    const controller = new AbortController();
    vi.stubGlobal(
      'fetch',
      vi.fn().mockImplementation(
        (_url: string, init: RequestInit) =>
          new Promise((_resolve, reject) => {
            init.signal?.addEventListener('abort', () => {
              reject(new DOMException('The operation was aborted.', 'AbortError'));
            });
          }),
      ),
    );
    const answer = isServerUp('http://127.0.0.1:3000', controller.signal);
    controller.abort();
    await expect(answer).resolves.toBe(false);
  });
});
