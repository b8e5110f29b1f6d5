import { QueryClientProvider } from '@tanstack/react-query';
import { createMemoryHistory } from '@tanstack/react-router';
import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { callApi, setApiUrl, tokenStore } from '../core/api-client';
import { installFakeFetch, type FakeAnswer } from '../core/fake-fetch';
import { createQueryClient } from '../core/query';
import { AuthProvider, type User } from '../core/session';
import { renderWithProviders } from '../core/test-render';
import { AppRouter } from './AppRouter';
import { createAppRouter } from './router';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

const BUYER: User = {
  id: 3,
  username: 'mua1',
  fullName: 'Phạm Thị Mua',
  email: null,
  role: 'mua_hang',
  isActive: true,
};

beforeEach(async () => {
  setApiUrl('http://127.0.0.1:3000');
  await tokenStore.clear();
});

function renderApp(path: string) {
  const router = createAppRouter(createMemoryHistory({ initialEntries: [path] }));
  renderWithProviders(
    <QueryClientProvider client={createQueryClient({ onFailure: () => undefined })}>
      <AuthProvider>
        <AppRouter router={router} />
      </AuthProvider>
    </QueryClientProvider>,
  );
  return router;
}

const server = (
  extra: Record<string, FakeAnswer | (() => FakeAnswer | Promise<FakeAnswer>)> = {},
) =>
  installFakeFetch({
    'GET health': { json: { ok: true } },
    'POST auth/login': { json: { token: 'new-token', user: BUYER } },
    'POST auth/logout': new Response(null, { status: 204 }),
    ...extra,
  });

const signInForm = () => screen.findByRole('button', { name: 'Đăng nhập' });

describe('start-up', () => {
  it('shows the loading screen until the stored session is confirmed, then the start page', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    let answer: (a: FakeAnswer) => void = () => undefined;
    server({ 'GET auth/me': () => new Promise<FakeAnswer>((resolve) => (answer = resolve)) });
    const router = renderApp('/');
    expect(screen.getByLabelText('Đang tải')).toBeInTheDocument();
    await waitFor(() => {
      expect(answer).not.toBe(undefined);
    });
    answer({ json: BUYER });
    expect(await screen.findByText('Phạm Thị Mua')).toBeInTheDocument();
    expect(screen.getByText('Mua hàng')).toBeInTheDocument();
    expect(screen.queryByLabelText('Đang tải')).toBeNull();
    expect(router.state.location.href).toBe('/');
  });
});

describe('guards', () => {
  it('sends a signed-out visitor to /login with the full address, and back there after signing in', async () => {
    server();
    const router = renderApp('/?tab=2&q=b%C3%A1nh');
    await signInForm();
    expect(router.state.location.pathname).toBe('/login');
    expect(router.state.location.search).toEqual({ redirect: '/?tab=2&q=b%C3%A1nh' });

    const user = userEvent.setup();
    await user.type(screen.getByLabelText(/Tài khoản hoặc email/), 'mua1');
    await user.type(screen.getByLabelText(/Mật khẩu/), 'dung-mat-khau');
    await user.click(screen.getByRole('button', { name: 'Đăng nhập' }));
    expect(await screen.findByText('Phạm Thị Mua')).toBeInTheDocument();
    expect(router.state.location.href).toBe('/?tab=2&q=b%C3%A1nh');
  });

  it('sends a signed-in user away from /login to the start page', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    server({ 'GET auth/me': { json: BUYER } });
    const router = renderApp('/login?redirect=%2Fsomewhere');
    expect(await screen.findByText('Phạm Thị Mua')).toBeInTheDocument();
    expect(router.state.location.href).toBe('/');
  });

  it('returns to /login without redirect when the token expires inside the frame', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    server({
      'GET auth/me': { json: BUYER },
      'GET products': { status: 401, json: { message: 'Phiên đăng nhập đã hết hạn' } },
    });
    const router = renderApp('/?tab=2');
    await screen.findByText('Phạm Thị Mua');
    await act(() => callApi('GET', 'products').catch(() => undefined));
    await signInForm();
    expect(screen.queryByText('Phạm Thị Mua')).toBeNull();
    expect(router.state.location.href).toBe('/login');
    expect(window.localStorage.getItem('tk.token')).toBeNull();
  });

  it('signs out through the server and opens /login', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    const fetchMock = server({ 'GET auth/me': { json: BUYER } });
    const router = renderApp('/');
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Đăng xuất' }));
    await signInForm();
    expect(router.state.location.href).toBe('/login');
    expect(window.localStorage.getItem('tk.token')).toBeNull();
    expect(
      fetchMock.mock.calls.some(
        ([url, init]) => url === 'http://127.0.0.1:3000/auth/logout' && init?.method === 'POST',
      ),
    ).toBe(true);
  });
});
