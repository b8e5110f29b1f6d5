import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { ADMIN_PASSWORD, startApiServer, type ApiServer } from '../../lib/api-server.ts';
import { collectPageErrors, launchChromium } from '../../lib/chromium.ts';
import { startUiServer, type UiServer } from '../../lib/ui-server.ts';

let api: ApiServer;
let ui: UiServer;
let browser: Browser;

const PASSWORD = 'e2e-frame-password-1';

type Menu = [group: string, items: string[]][];

// Every role's menu, groups and items in order, as the permission matrix
// works it out.
const MENUS: Record<string, Menu> = {
  admin: [
    ['Tổng quan', ['Tổng quan']],
    ['Mua hàng', ['Đơn mua']],
    ['Bán hàng', ['Đơn bán']],
    ['Kho', ['Phiếu nhập', 'Phiếu xuất', 'Điều chuyển', 'Tồn kho']],
    ['Báo cáo', ['Thẻ kho', 'Nhập–xuất–tồn', 'Lãi gộp', 'Theo dõi đơn']],
    ['Danh mục', ['Hàng hóa', 'Nhóm hàng', 'Đơn vị tính', 'Kho', 'Đối tác']],
    ['Hệ thống', ['Người dùng', 'Thông tin công ty', 'Nhật ký thao tác']],
  ],
  quan_ly: [
    ['Tổng quan', ['Tổng quan']],
    ['Mua hàng', ['Đơn mua']],
    ['Bán hàng', ['Đơn bán']],
    ['Kho', ['Phiếu nhập', 'Phiếu xuất', 'Điều chuyển', 'Tồn kho']],
    ['Báo cáo', ['Thẻ kho', 'Nhập–xuất–tồn', 'Lãi gộp', 'Theo dõi đơn']],
    ['Danh mục', ['Hàng hóa', 'Nhóm hàng', 'Đơn vị tính', 'Kho', 'Đối tác']],
    ['Hệ thống', ['Nhật ký thao tác']],
  ],
  mua_hang: [
    ['Tổng quan', ['Tổng quan']],
    ['Mua hàng', ['Đơn mua']],
    ['Bán hàng', ['Đơn bán']],
    ['Kho', ['Phiếu nhập', 'Tồn kho']],
    ['Báo cáo', ['Thẻ kho', 'Nhập–xuất–tồn', 'Theo dõi đơn']],
    ['Danh mục', ['Hàng hóa', 'Nhóm hàng', 'Đơn vị tính', 'Kho', 'Đối tác']],
  ],
  ban_hang: [
    ['Tổng quan', ['Tổng quan']],
    ['Mua hàng', ['Đơn mua']],
    ['Bán hàng', ['Đơn bán']],
    ['Kho', ['Phiếu xuất', 'Tồn kho']],
    ['Báo cáo', ['Thẻ kho', 'Nhập–xuất–tồn', 'Theo dõi đơn']],
    ['Danh mục', ['Hàng hóa', 'Nhóm hàng', 'Đơn vị tính', 'Kho', 'Đối tác']],
  ],
  thu_kho: [
    ['Tổng quan', ['Tổng quan']],
    ['Mua hàng', ['Đơn mua']],
    ['Bán hàng', ['Đơn bán']],
    ['Kho', ['Phiếu nhập', 'Phiếu xuất', 'Điều chuyển', 'Tồn kho']],
    ['Báo cáo', ['Thẻ kho', 'Nhập–xuất–tồn', 'Theo dõi đơn']],
    ['Danh mục', ['Hàng hóa', 'Nhóm hàng', 'Đơn vị tính', 'Kho', 'Đối tác']],
  ],
};

async function call(path: string, token: string | undefined, body: unknown): Promise<unknown> {
  const res = await fetch(`${api.url}/${path}`, {
    method: 'POST',
    headers: {
      'content-type': 'application/json',
      ...(token ? { authorization: `Bearer ${token}` } : {}),
    },
    body: JSON.stringify(body),
  });
  const answer: unknown = await res.json();
  assert.ok(res.ok, `POST ${path} answered ${res.status}: ${JSON.stringify(answer)}`);
  return answer;
}

before(async () => {
  api = await startApiServer();
  ui = await startUiServer();
  browser = await launchChromium();
  const { token } = (await call('auth/login', undefined, {
    login: 'admin',
    password: ADMIN_PASSWORD,
  })) as { token: string };
  for (const role of Object.keys(MENUS).filter((r) => r !== 'admin')) {
    await call('users', token, {
      username: `e2e-${role.replace('_', '-')}`,
      fullName: `Người dùng ${role}`,
      password: PASSWORD,
      role,
    });
  }
});

after(async () => {
  await browser?.close();
  await ui?.stop();
  await api?.stop();
});

async function openPage(): Promise<{ page: Page; errors: string[] }> {
  // One context per user, so that no session carries over between them.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const errors = collectPageErrors(page);
  await page.addInitScript((url) => localStorage.setItem('tk.apiUrl', url), api.url);
  return { page, errors };
}

async function signIn(page: Page, login: string, password: string): Promise<void> {
  await page.getByLabel('Tài khoản hoặc email').fill(login);
  await page.getByLabel('Mật khẩu').fill(password);
  await page.getByRole('button', { name: 'Đăng nhập' }).click();
}

/** The menu as drawn: each group's label and its items' texts, in order. */
async function drawnMenu(page: Page): Promise<Menu> {
  const nav = page.getByRole('navigation', { name: 'Menu chính' });
  await nav.waitFor();
  const menu: Menu = [];
  for (const group of await nav.getByRole('group').all()) {
    const label = (await group.getAttribute('aria-label')) ?? '';
    const items = await group.getByRole('link').allInnerTexts();
    menu.push([label, items.map((text) => text.trim())]);
  }
  return menu;
}

for (const [role, expected] of Object.entries(MENUS)) {
  test(`${role} sees exactly its menu`, async () => {
    const { page, errors } = await openPage();
    await page.goto(`${ui.url}/login`);
    const login = role === 'admin' ? 'admin' : `e2e-${role.replace('_', '-')}`;
    await signIn(page, login, role === 'admin' ? ADMIN_PASSWORD : PASSWORD);
    assert.deepEqual(await drawnMenu(page), expected);
    await page.getByRole('heading', { level: 1, name: 'Tổng quan' }).waitFor();
    assert.deepEqual(errors, []);
    await page.context().close();
  });
}

test('a signed-out visitor is asked to sign in and then returns to the address asked for', async () => {
  const { page, errors } = await openPage();
  const asked = '/kho/ton-kho?byLot=false';
  await page.goto(`${ui.url}${asked}`);

  await page.getByRole('button', { name: 'Đăng nhập' }).waitFor();
  const atLogin = new URL(page.url());
  assert.equal(atLogin.pathname, '/login');
  assert.equal(atLogin.searchParams.get('redirect'), asked);

  await signIn(page, 'admin', ADMIN_PASSWORD);
  await page.getByRole('heading', { level: 1, name: 'Tồn kho' }).waitFor();
  const landed = new URL(page.url());
  assert.equal(landed.pathname + landed.search, asked);
  const current = page.getByRole('navigation').locator('a[aria-current="page"]');
  assert.equal((await current.innerText()).trim(), 'Tồn kho');
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('each history entry keeps the scroll position of the main area', async () => {
  const { page, errors } = await openPage();
  await page.goto(`${ui.url}/login`);
  await signIn(page, 'admin', ADMIN_PASSWORD);
  await page.getByRole('heading', { level: 1, name: 'Tổng quan' }).waitFor();
  // Screens long enough to scroll; the rule outlives each screen's drawing.
  await page.addStyleTag({ content: '#app-main > * { min-height: 3000px; }' });
  const main = page.locator('#app-main');
  const mainTop = () => main.evaluate((el) => el.scrollTop);

  await main.evaluate((el) => el.scrollTo(0, 400));
  await page.waitForFunction(() => document.getElementById('app-main')?.scrollTop === 400);
  await page.getByRole('navigation').getByRole('link', { name: 'Đơn mua' }).click();
  await page.getByRole('heading', { level: 1, name: 'Đơn mua' }).waitFor();
  assert.equal(await mainTop(), 0, 'a new navigation starts at the top');
  assert.equal(await page.evaluate(() => window.scrollY), 0);

  await page.goBack();
  await page.getByRole('heading', { level: 1, name: 'Tổng quan' }).waitFor();
  await page.waitForFunction(() => document.getElementById('app-main')?.scrollTop === 400);
  assert.deepEqual(errors, []);
  await page.context().close();
});
