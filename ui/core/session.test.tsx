import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, render, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { callApi, setApiUrl, tokenStore } from './api-client';
import { installFakeFetch, sentHeaders, type FakeHandler } from './fake-fetch';
import { createQueryClient } from './query';
import { AuthProvider, useAuth, type Session, type User } from './session';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

const ADMIN: User = {
  id: 1,
  username: 'admin',
  fullName: 'Quản trị viên',
  email: null,
  role: 'admin',
  isActive: true,
};
const STOREKEEPER: User = {
  ...ADMIN,
  id: 5,
  username: 'kho1',
  fullName: 'Trần Thủ Kho',
  role: 'thu_kho',
};

let client: QueryClient;

beforeEach(async () => {
  setApiUrl('http://127.0.0.1:3000');
  await tokenStore.clear();
  client = createQueryClient({ onFailure: () => undefined });
});

/** Mounts the provider and answers a handle on the latest session value. */
function mountSession() {
  const latest: { current?: Session } = {};
  function Probe() {
    latest.current = useAuth();
    return null;
  }
  render(
    <QueryClientProvider client={client}>
      <AuthProvider>
        <Probe />
      </AuthProvider>
    </QueryClientProvider>,
  );
  return {
    get session(): Session {
      if (!latest.current) throw new Error('not mounted');
      return latest.current;
    },
  };
}

async function signedOut(probe: ReturnType<typeof mountSession>) {
  await waitFor(() => {
    expect(probe.session.user).toBeNull();
  });
}

describe('useAuth', () => {
  it('outside AuthProvider is a programming error with its own message', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(useAuth)).toThrow('useAuth phải nằm trong <AuthProvider>');
  });
});

describe('restoring at start', () => {
  it('with no stored token is signed out without asking the server', async () => {
    const fetchMock = installFakeFetch({});
    const probe = mountSession();
    expect(probe.session.user).toBeUndefined();
    await signedOut(probe);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('with a stored token asks auth/me and signs in its user', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    const fetchMock = installFakeFetch({ 'GET auth/me': { json: ADMIN } });
    const probe = mountSession();
    await waitFor(() => {
      expect(probe.session.user).toEqual(ADMIN);
    });
    expect(sentHeaders(fetchMock.mock.calls[0]?.[1])['authorization']).toBe('Bearer saved');
  });

  it.each<[string, FakeHandler]>([
    [
      'the token is rejected',
      () => ({ status: 401, json: { message: 'Phiên đăng nhập đã hết hạn' } }),
    ],
    ['the server is unreachable', () => new TypeError('Failed to fetch')],
    ['the server fails', () => ({ status: 500, json: {} })],
    ['the answer is no user', () => ({ json: 'ok' })],
  ])('signs out and drops the token when %s', async (_case, answer) => {
    window.localStorage.setItem('tk.token', 'saved');
    installFakeFetch({ 'GET auth/me': answer });
    const probe = mountSession();
    await signedOut(probe);
    expect(tokenStore.get()).toBeUndefined();
    expect(window.localStorage.getItem('tk.token')).toBeNull();
  });
});

describe('signing in and out', () => {
  it('stores the token, signs in the user and forgets results read before', async () => {
    const fetchMock = installFakeFetch({
      'POST auth/login': { json: { token: 'fresh', user: STOREKEEPER } },
    });
    client.setQueryData(['products'], { rows: ['read by the previous user'] });
    const probe = mountSession();
    await signedOut(probe);

    let answer: string | undefined = 'not yet';
    await act(async () => {
      answer = await probe.session.login(' Kho1 ', 'mật khẩu');
    });
    expect(answer).toBeUndefined();
    expect(probe.session.user).toEqual(STOREKEEPER);
    expect(tokenStore.get()).toBe('fresh');
    expect(window.localStorage.getItem('tk.token')).toBe('fresh');
    expect(client.getQueryData(['products'])).toBeUndefined();
    // The name goes to the server exactly as typed.
    expect(fetchMock.mock.calls[0]?.[1]?.body).toBe('{"login":" Kho1 ","password":"mật khẩu"}');
  });

  it.each<[string, FakeHandler, string]>([
    [
      'wrong credentials',
      () => ({ status: 401, json: { message: 'Tài khoản hoặc mật khẩu không đúng' } }),
      'Tài khoản hoặc mật khẩu không đúng',
    ],
    [
      'a locked account',
      () => ({
        status: 403,
        json: { message: 'Tài khoản đã bị khóa. Vui lòng liên hệ quản trị viên' },
      }),
      'Tài khoản đã bị khóa. Vui lòng liên hệ quản trị viên',
    ],
    ['an unreachable server', () => new TypeError('Failed to fetch'), 'Không kết nối được máy chủ'],
    ['an answer without a token', () => ({ json: { user: ADMIN } }), 'Đã có lỗi xảy ra'],
  ])('answers the message and changes nothing on %s', async (_case, answer, message) => {
    installFakeFetch({ 'POST auth/login': answer });
    const probe = mountSession();
    await signedOut(probe);
    let result: string | undefined;
    await act(async () => {
      result = await probe.session.login('admin', 'sai');
    });
    expect(result).toBe(message);
    expect(probe.session.user).toBeNull();
    expect(tokenStore.get()).toBeUndefined();
  });

  it('signs out locally even when the server call fails', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    const fetchMock = installFakeFetch({
      'GET auth/me': { json: ADMIN },
      'POST auth/logout': () => new TypeError('Failed to fetch'),
    });
    const probe = mountSession();
    await waitFor(() => {
      expect(probe.session.user).toEqual(ADMIN);
    });
    await act(() => probe.session.logout());
    expect(probe.session.user).toBeNull();
    expect(tokenStore.get()).toBeUndefined();
    const logout = fetchMock.mock.calls[1];
    expect(sentHeaders(logout?.[1])['authorization']).toBe('Bearer saved');
    expect(logout?.[1]?.body).toBeUndefined();
  });

  it('ends the session on a 401 from any other request, without calling the server', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    const fetchMock = installFakeFetch({
      'GET auth/me': { json: ADMIN },
      'GET products': { status: 401, json: { message: 'Phiên đăng nhập đã hết hạn' } },
    });
    const probe = mountSession();
    await waitFor(() => {
      expect(probe.session.user).toEqual(ADMIN);
    });
    await act(() => callApi('GET', 'products').catch(() => undefined));
    expect(probe.session.user).toBeNull();
    expect(tokenStore.get()).toBeUndefined();
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });
});

describe('checks on the signed-in user', () => {
  it('answer false for everything while nobody is signed in', async () => {
    installFakeFetch({});
    const probe = mountSession();
    await signedOut(probe);
    expect(probe.session.hasRole(['admin', 'quan_ly', 'mua_hang', 'ban_hang', 'thu_kho'])).toBe(
      false,
    );
    expect(probe.session.can('read', 'catalog')).toBe(false);
    expect(probe.session.canSeePrice('sale_price')).toBe(false);
  });

  it('follow the role of the signed-in user', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    installFakeFetch({ 'GET auth/me': { json: STOREKEEPER } });
    const probe = mountSession();
    await waitFor(() => {
      expect(probe.session.user).toEqual(STOREKEEPER);
    });
    const { hasRole, can, canSeePrice } = probe.session;
    expect([hasRole('thu_kho'), hasRole(['admin', 'thu_kho']), hasRole(['admin'])]).toEqual([
      true,
      true,
      false,
    ]);
    expect([
      can('read', 'receipt'),
      can('write', 'opening_stock'),
      can('read', 'gross_profit'),
    ]).toEqual([true, false, false]);
    expect([canSeePrice('purchase_price'), canSeePrice('cost')]).toEqual([false, false]);
  });

  it('grant nothing to a role the program does not know', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    installFakeFetch({ 'GET auth/me': { json: { ...ADMIN, role: 'sieu_quan_tri' } } });
    const probe = mountSession();
    await waitFor(() => {
      expect(probe.session.user).not.toBeUndefined();
    });
    expect(probe.session.can('read', 'catalog')).toBe(false);
    expect(probe.session.canSeePrice('cost')).toBe(false);
  });
});
