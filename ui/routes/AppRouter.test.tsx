import { QueryClientProvider } from '@tanstack/react-query';
import { createMemoryHistory } from '@tanstack/react-router';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi, type Mock } from 'vitest';

import { callApi, setApiUrl, tokenStore } from '../core/api-client';
import { installFakeFetch, type FakeAnswer } from '../core/fake-fetch';
import type { RoleCode } from '../core/permissions';
import { createQueryClient } from '../core/query';
import { AuthProvider, type User } from '../core/session';
import { renderWithProviders } from '../core/test-render';
import { AppRouter } from './AppRouter';
import { createAppRouter } from './router';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

// Stand-ins for the catalog screens that show what their route hands them and
// change the search the way a list does.
vi.mock('../catalog/ProductListScreen', () => ({
  ProductListScreen: ({
    search,
    onSearchChange,
  }: {
    search: object;
    onSearchChange: (change: object) => void;
  }) => (
    <div>
      <output aria-label="search">{JSON.stringify(search)}</output>
      <button
        onClick={() => {
          onSearchChange({ page: 2, q: undefined });
        }}
      >
        next page
      </button>
    </div>
  ),
}));
// Counts how often the warehouse screen's code is fetched.
const warehousesLoaded = vi.hoisted(() => ({ count: 0 }));
vi.mock('../catalog/WarehousesScreen', () => {
  warehousesLoaded.count += 1;
  return { WarehousesScreen: () => <output aria-label="warehouses">warehouses</output> };
});
vi.mock('../catalog/ProductFormScreen', () => ({
  ProductFormScreen: ({ id }: { id?: string }) => (
    <output aria-label="product">
      {id === undefined ? 'new product' : `product ${typeof id} ${id}`}
    </output>
  ),
}));

const userWith = (role: RoleCode, fullName: string): User => ({
  id: 3,
  username: role,
  fullName,
  email: null,
  role,
  isActive: true,
});

const BUYER = userWith('mua_hang', 'Phạm Thị Mua');

let scrollElement: Mock<(options?: ScrollToOptions) => void>;

beforeEach(async () => {
  setApiUrl('http://127.0.0.1:3000');
  await tokenStore.clear();
  // jsdom scrolls nothing; the router's scroll handling only needs to call these.
  window.scrollTo = vi.fn();
  scrollElement = vi.fn();
  Element.prototype.scrollTo = scrollElement as Element['scrollTo'];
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

/** Starts signed in as `user`, at `path`. */
function renderSignedIn(path: string, user: User = BUYER) {
  window.localStorage.setItem('tk.token', 'saved');
  server({ 'GET auth/me': { json: user } });
  return renderApp(path);
}

const signInForm = () => screen.findByRole('button', { name: 'Đăng nhập' });
const pageTitle = (name: string) => screen.findByRole('heading', { level: 1, name });

describe('start-up', () => {
  it('shows the loading screen until the stored session is confirmed, then the frame', async () => {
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
    await pageTitle('Tổng quan');
    expect(screen.queryByLabelText('Đang tải')).toBeNull();
    expect(router.state.location.href).toBe('/');
  });
});

describe('guards', () => {
  it('sends a signed-out visitor to /login with the full address, and back there after signing in', async () => {
    server();
    const router = renderApp('/kho/ton-kho?byLot=false&q=b%C3%A1nh');
    await signInForm();
    expect(router.state.location.pathname).toBe('/login');
    expect(router.state.location.search).toEqual({
      redirect: '/kho/ton-kho?byLot=false&q=b%C3%A1nh',
    });

    const user = userEvent.setup();
    await user.type(screen.getByLabelText(/Tài khoản hoặc email/), 'mua1');
    await user.type(screen.getByLabelText(/Mật khẩu/), 'dung-mat-khau');
    await user.click(screen.getByRole('button', { name: 'Đăng nhập' }));
    await pageTitle('Tồn kho');
    expect(router.state.location.href).toBe('/kho/ton-kho?byLot=false&q=b%C3%A1nh');
  });

  it('sends a signed-in user away from /login to the start page', async () => {
    const router = renderSignedIn('/login?redirect=%2Fsomewhere');
    expect(await screen.findByText('Phạm Thị Mua')).toBeInTheDocument();
    expect(router.state.location.href).toBe('/');
  });

  it('returns to /login without redirect when the token expires inside the frame', async () => {
    window.localStorage.setItem('tk.token', 'saved');
    server({
      'GET auth/me': { json: BUYER },
      'GET products': { status: 401, json: { message: 'Phiên đăng nhập đã hết hạn' } },
    });
    const router = renderApp('/kho/ton-kho?byLot=false');
    await screen.findByText('Phạm Thị Mua');
    await act(() => callApi('GET', 'products').catch(() => undefined));
    await signInForm();
    expect(screen.queryByText('Phạm Thị Mua')).toBeNull();
    expect(screen.queryByRole('navigation')).toBeNull();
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

describe('route tree', () => {
  it('opens the new-product screen on moi and a product by its id as text', async () => {
    const router = renderSignedIn('/danh-muc/hang-hoa/moi');
    expect(await screen.findByLabelText('product')).toHaveTextContent('new product');
    await act(() => router.navigate({ to: '/danh-muc/hang-hoa/$id', params: { id: '007' } }));
    expect(await screen.findByText('product string 007')).toBeInTheDocument();
  });

  it('takes order and document ids as numbers, and no route for any other segment', async () => {
    const router = renderSignedIn('/ban-hang/don-ban/12');
    await pageTitle('Đơn bán');
    expect(router.state.matches.at(-1)?.params).toEqual({ id: 12 });

    await act(() => router.navigate({ href: '/kho/phieu-nhap/moi' }));
    expect(router.state.matches.at(-1)?.routeId).toBe('/_app/kho/phieu-nhap/moi');

    await act(() => router.navigate({ href: '/ban-hang/don-ban/abc' }));
    await waitFor(() => {
      expect(router.state.matches.some((m) => m.routeId === '/_app/ban-hang/don-ban/$id')).toBe(
        false,
      );
    });
  });

  it('opens list routes without their trailing slash, with the checked search', async () => {
    const router = renderSignedIn('/kho/ton-kho?byLot=x');
    await pageTitle('Tồn kho');
    expect(router.state.matches.at(-1)?.search).toEqual({
      byLot: 'true',
      sort: 'productCode:asc',
    });
    await act(() => router.navigate({ href: '/mua-hang/don-mua' }));
    await pageTitle('Đơn mua');
  });

  it('merges a screen’s search change into its address as a new history entry', async () => {
    const router = renderSignedIn('/danh-muc/hang-hoa?groupId=4&q=tra');
    const search = await screen.findByLabelText('search');
    expect(JSON.parse(search.textContent)).toEqual({ groupId: 4, q: 'tra' });

    await userEvent.setup().click(screen.getByRole('button', { name: 'next page' }));
    await waitFor(() => {
      expect(router.state.location.href).toBe('/danh-muc/hang-hoa?groupId=4&page=2');
    });
    expect(JSON.parse(screen.getByLabelText('search').textContent)).toEqual({
      groupId: 4,
      page: 2,
    });

    act(() => {
      router.history.back();
    });
    await waitFor(() => {
      expect(router.state.location.href).toBe('/danh-muc/hang-hoa?groupId=4&q=tra');
    });
  });

  it('starts the main area at the top on a new navigation', async () => {
    const router = renderSignedIn('/kho/ton-kho');
    await pageTitle('Tồn kho');
    scrollElement.mockClear();
    await act(() => router.navigate({ href: '/kho/phieu-xuat' }));
    await waitFor(() => {
      expect(scrollElement.mock.contexts).toContain(document.getElementById('app-main'));
    });
  });
});

describe('frame', () => {
  it('shows the user, the role and the role’s menu, with the current item marked', async () => {
    renderSignedIn('/kho/phieu-nhap/15', userWith('quan_ly', 'Lê Văn Quản'));
    const nav = await screen.findByRole('navigation', { name: 'Menu chính' });
    expect(screen.getByText('Lê Văn Quản')).toBeInTheDocument();
    expect(screen.getByText('Quản lý', { selector: '.mantine-Badge-label' })).toBeInTheDocument();

    const system = within(nav).getByRole('group', { name: 'Hệ thống' });
    expect(
      within(system)
        .getAllByRole('link')
        .map((link) => link.textContent),
    ).toEqual(['Nhật ký thao tác']);
    const current = within(nav).getByRole('link', { current: 'page' });
    expect(current).toHaveTextContent('Phiếu nhập');
    expect(current).toHaveAttribute('href', '/kho/phieu-nhap');
  });

  it('opens a menu target inside the application', async () => {
    const router = renderSignedIn('/');
    const nav = await screen.findByRole('navigation', { name: 'Menu chính' });
    await userEvent.setup().click(within(nav).getByRole('link', { name: 'Đối tác' }));
    await waitFor(() => {
      expect(router.state.location.pathname).toBe('/danh-muc/doi-tac');
    });
    expect(within(nav).getByRole('link', { current: 'page' })).toHaveTextContent('Đối tác');
    expect(within(nav).getByRole('link', { name: 'Tổng quan' })).not.toHaveAttribute(
      'aria-current',
    );
  });

  it('fetches a screen’s code when the pointer rests on its menu item', async () => {
    renderSignedIn('/');
    const nav = await screen.findByRole('navigation', { name: 'Menu chính' });
    expect(warehousesLoaded.count).toBe(0);
    const user = userEvent.setup();
    await user.hover(within(nav).getByRole('link', { name: 'Kho' }));
    await waitFor(() => {
      expect(warehousesLoaded.count).toBe(1);
    });
    await user.click(within(nav).getByRole('link', { name: 'Kho' }));
    expect(await screen.findByLabelText('warehouses')).toBeInTheDocument();
  });

  it('offers the server settings and draws no window buttons in a plain browser', async () => {
    renderSignedIn('/');
    const gear = await screen.findByRole('button', { name: 'Cấu hình máy chủ' });
    await userEvent.setup().click(gear);
    expect(await screen.findByRole('dialog', { name: 'Cấu hình máy chủ' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Thu nhỏ' })).toBeNull();
  });

  it('inside the desktop shell, moves the window from the header and shows the window buttons', async () => {
    // The shell keeps the session token itself and answers window questions.
    const answers: Record<string, unknown> = {
      session_token_get: 'saved',
      window_is_maximized: false,
    };
    const invoke = vi.fn((command: string) => Promise.resolve(answers[command] ?? null));
    Object.defineProperty(window, '__tavelo', {
      value: { invoke, listen: () => () => undefined },
      configurable: true,
    });
    try {
      renderSignedIn('/');
      const header = await screen.findByTestId('app-header');
      expect(within(header).getByRole('button', { name: 'Thu nhỏ' })).toBeInTheDocument();
      const commands = () => invoke.mock.calls.map(([command]) => command);

      fireEvent.mouseDown(within(header).getByText('Tavelo - Quản lý kho'), { button: 0 });
      expect(commands()).toContain('window_start_drag');
      fireEvent.mouseDown(header, { button: 0, detail: 2 });
      expect(commands()).toContain('window_toggle_maximize');

      invoke.mockClear();
      fireEvent.mouseDown(within(header).getByRole('button', { name: 'Đăng xuất' }), {
        button: 0,
      });
      expect(commands()).not.toContain('window_start_drag');
    } finally {
      delete (window as unknown as { __tavelo?: unknown }).__tavelo;
    }
  });
});
