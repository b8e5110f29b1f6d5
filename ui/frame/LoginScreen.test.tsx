import { QueryClientProvider } from '@tanstack/react-query';
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  RouterProvider,
} from '@tanstack/react-router';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';

import { setApiUrl, tokenStore } from '../core/api-client';
import { installFakeFetch, jsonResponse, type FakeAnswer } from '../core/fake-fetch';
import { createQueryClient } from '../core/query';
import { AuthProvider, useAuth } from '../core/session';
import { renderWithProviders } from '../core/test-render';
import { LoginScreen, signedInTarget } from './LoginScreen';

const USER = {
  id: 2,
  username: 'ban1',
  fullName: 'Nguyễn Văn Bán',
  email: 'ban1@example.vn',
  role: 'ban_hang',
  isActive: true,
};

beforeEach(async () => {
  setApiUrl('http://10.0.0.7:3000');
  await tokenStore.clear();
});

function StartProbe() {
  const { user } = useAuth();
  return <p>Trang đầu của {user?.fullName}</p>;
}

/** The sign-in screen at /login under the real session, with a start page beside it. */
function renderLogin(search = '') {
  const root = createRootRoute();
  const login = createRoute({
    getParentRoute: () => root,
    path: 'login',
    validateSearch: (s: Record<string, unknown>): { redirect?: string } =>
      typeof s['redirect'] === 'string' ? { redirect: s['redirect'] } : {},
    component: function Login() {
      return <LoginScreen redirect={login.useSearch().redirect} />;
    },
  });
  const start = createRoute({ getParentRoute: () => root, path: '/', component: StartProbe });
  const other = createRoute({
    getParentRoute: () => root,
    path: 'kho/ton-kho',
    component: StartProbe,
  });
  const router = createRouter({
    routeTree: root.addChildren([login, start, other]),
    history: createMemoryHistory({ initialEntries: [`/login${search}`] }),
  });
  renderWithProviders(
    <QueryClientProvider client={createQueryClient({ onFailure: () => undefined })}>
      <AuthProvider>
        <RouterProvider router={router} />
      </AuthProvider>
    </QueryClientProvider>,
  );
  return router;
}

const healthy = { 'GET health': { json: { ok: true } } };
const field = (name: RegExp) => screen.getByLabelText(name);
const submit = () => screen.getByRole('button', { name: 'Đăng nhập' });

describe('the sign-in form', () => {
  it('shows its texts and offers the fields to the browser as sign-in fields', async () => {
    installFakeFetch(healthy);
    renderLogin();
    expect(await screen.findByRole('heading', { level: 1 })).toHaveTextContent(
      'Tavelo - Quản lý kho',
    );
    expect(screen.getByText('Đăng nhập bằng tài khoản được cấp.')).toBeInTheDocument();
    expect(field(/Tài khoản hoặc email/)).toHaveAttribute('autocomplete', 'username');
    expect(field(/Tài khoản hoặc email/)).toHaveFocus();
    expect(field(/Mật khẩu/)).toHaveAttribute('autocomplete', 'current-password');
    expect(screen.getByRole('button', { name: 'Cấu hình máy chủ' })).toBeInTheDocument();
  });

  it('checks both fields before sending anything', async () => {
    const fetchMock = installFakeFetch(healthy);
    renderLogin();
    const user = userEvent.setup();
    await user.type(await screen.findByLabelText(/Tài khoản hoặc email/), '   ');
    await user.click(submit());
    expect(screen.getByText('Nhập tài khoản hoặc email')).toBeInTheDocument();
    expect(screen.getByText('Nhập mật khẩu')).toBeInTheDocument();

    // A password of spaces is a password; it is not trimmed.
    await user.type(field(/Tài khoản hoặc email/), 'ban1');
    await user.type(field(/Mật khẩu/), '  ');
    fetchMock.mockClear();
    await user.click(submit());
    expect(screen.queryByText('Nhập mật khẩu')).toBeNull();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock.mock.calls[0]?.[1]?.body).toBe('{"login":"   ban1","password":"  "}');
  });

  it('shows the refusal in a red alert, keeps the fields, and clears it on the next try', async () => {
    let release: (answer: Response) => void = () => undefined;
    installFakeFetch({
      ...healthy,
      'POST auth/login': () =>
        new Promise<FakeAnswer>((resolve) => {
          release = resolve;
        }),
    });
    renderLogin();
    const user = userEvent.setup();
    await user.type(await screen.findByLabelText(/Tài khoản hoặc email/), 'ban1');
    await user.type(field(/Mật khẩu/), 'sai');
    await user.click(submit());
    await waitFor(() => {
      expect(submit()).toHaveAttribute('data-loading', 'true');
    });
    release(jsonResponse({ message: 'Tài khoản hoặc mật khẩu không đúng' }, 401));
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Tài khoản hoặc mật khẩu không đúng');
    expect(submit()).not.toHaveAttribute('data-loading');
    expect(field(/Tài khoản hoặc email/)).toHaveValue('ban1');
    expect(field(/Mật khẩu/)).toHaveValue('sai');

    await user.click(submit());
    await waitFor(() => {
      expect(screen.queryByRole('alert')).toBeNull();
    });
  });

  it.each<[string, string | undefined, string]>([
    [
      'the redirect address with its search',
      '?redirect=%2Fkho%2Fton-kho%3FbyLot%3Dfalse',
      '/kho/ton-kho?byLot=false',
    ],
    ['the start page without a redirect', '', '/'],
    ['the start page instead of another site', '?redirect=https%3A%2F%2Fevil.example', '/'],
  ])('after signing in opens %s', async (_case, search, landing) => {
    installFakeFetch({ ...healthy, 'POST auth/login': { json: { token: 't', user: USER } } });
    const router = renderLogin(search);
    const user = userEvent.setup();
    await user.type(await screen.findByLabelText(/Tài khoản hoặc email/), 'ban1');
    await user.type(field(/Mật khẩu/), 'dung-mat-khau');
    await user.click(submit());
    expect(await screen.findByText('Trang đầu của Nguyễn Văn Bán')).toBeInTheDocument();
    expect(router.state.location.href).toBe(landing);
  });
});

describe('signedInTarget', () => {
  it.each<[string | undefined, string]>([
    [undefined, '/'],
    ['/kho/ton-kho?byLot=false', '/kho/ton-kho?byLot=false'],
    ['//evil.example/x', '/'],
    ['/\\evil.example', '/'],
    ['https://evil.example', '/'],
    ['javascript:alert(1)', '/'],
  ])('%j → %j', (redirect, expected) => {
    expect(signedInTarget(redirect)).toBe(expected);
  });
});

describe('the connection warning', () => {
  const warning = () => screen.queryByText('Không kết nối được máy chủ API');

  it('stays hidden while the server answers', async () => {
    const fetchMock = installFakeFetch(healthy);
    renderLogin();
    await waitFor(() => {
      expect(fetchMock).toHaveBeenCalledWith('http://10.0.0.7:3000/health', expect.anything());
    });
    expect(warning()).toBeNull();
  });

  it('names the check message and the address in use', async () => {
    installFakeFetch({ 'GET health': { status: 503, json: { ok: false } } });
    renderLogin();
    const title = await screen.findByText('Không kết nối được máy chủ API');
    const alert = title.closest<HTMLElement>('[role="alert"]');
    expect(alert).not.toBeNull();
    expect(alert).toHaveTextContent(
      'Máy chủ phản hồi lỗi (HTTP 503) (http://10.0.0.7:3000). Hãy kiểm tra kết nối hoặc đổi cấu hình máy chủ.',
    );
  });

  it('on two quick presses of "Kiểm tra lại" shows only the second check', async () => {
    // The check on opening fails at once; each later one waits for the test to answer it.
    const pending: ((answer: FakeAnswer) => void)[] = [];
    let checks = 0;
    installFakeFetch({
      'GET health': () =>
        ++checks === 1
          ? { status: 503, json: {} }
          : new Promise<FakeAnswer>((resolve) => {
              pending.push(resolve);
            }),
    });
    renderLogin();
    await screen.findByText(/HTTP 503/);
    const again = screen.getByRole('button', { name: 'Kiểm tra lại' });
    const user = userEvent.setup();
    await user.click(again);
    await user.click(again);
    await waitFor(() => {
      expect(pending).toHaveLength(2);
    });
    expect(again).toHaveAttribute('aria-busy', 'true');

    // The first press's check answers late and healthy: it was cancelled, so nothing changes.
    pending[0]?.({ json: { ok: true } });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(warning()).not.toBeNull();
    expect(again).toHaveAttribute('aria-busy', 'true');

    pending[1]?.({ status: 500, json: {} });
    const alert = await screen.findByText(/HTTP 500/);
    expect(
      within(alert.closest<HTMLElement>('[role="alert"]') ?? alert).queryByText(/HTTP 503/),
    ).toBeNull();
    expect(again).toHaveAttribute('aria-busy', 'false');
  });
});
