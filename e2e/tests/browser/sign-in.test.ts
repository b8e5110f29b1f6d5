import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { ADMIN_PASSWORD, startApiServer, type ApiServer } from '../../lib/api-server.ts';
import { collectPageErrors, launchChromium } from '../../lib/chromium.ts';
import { startUiServer, type UiServer } from '../../lib/ui-server.ts';

let api: ApiServer;
let ui: UiServer;
let browser: Browser;

before(async () => {
  api = await startApiServer();
  ui = await startUiServer();
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await ui?.stop();
  await api?.stop();
});

// The browser itself reports every refused request on the console; those for
// the answers a test provokes on purpose are expected, anything else is not.
function unexpected(errors: string[]): string[] {
  return errors.filter((e) => !/Failed to load resource: .*status of 401/.test(e));
}

async function openPage(): Promise<{ page: Page; errors: string[] }> {
  const page = await browser.newPage();
  const errors = collectPageErrors(page);
  await page.addInitScript((url) => localStorage.setItem('tk.apiUrl', url), api.url);
  return { page, errors };
}

async function signIn(page: Page, password: string): Promise<void> {
  await page.getByLabel('Tài khoản hoặc email').fill('admin');
  await page.getByLabel('Mật khẩu').fill(password);
  await page.getByRole('button', { name: 'Đăng nhập' }).click();
}

const pageToken = (page: Page) => page.evaluate(() => localStorage.getItem('tk.token'));

async function meStatus(token: string): Promise<number> {
  const res = await fetch(`${api.url}/auth/me`, { headers: { authorization: `Bearer ${token}` } });
  return res.status;
}

test('wrong then right password lands on the asked address; signing out ends the token', async () => {
  const { page, errors } = await openPage();
  const asked = '/?from=e2e&ten=b%C3%A1nh';
  await page.goto(`${ui.url}${asked}`);

  await page.getByRole('button', { name: 'Đăng nhập' }).waitFor();
  const atLogin = new URL(page.url());
  assert.equal(atLogin.pathname, '/login');
  assert.equal(atLogin.searchParams.get('redirect'), asked);

  await signIn(page, 'not-the-password');
  const refusal = page.getByRole('alert').filter({ hasText: 'Tài khoản hoặc mật khẩu không đúng' });
  await refusal.waitFor();
  assert.equal(await pageToken(page), null);
  assert.equal(await page.getByLabel('Tài khoản hoặc email').inputValue(), 'admin');

  await signIn(page, ADMIN_PASSWORD);
  await page.getByText('Quản trị viên').waitFor();
  await page.getByText('Quản trị', { exact: true }).waitFor();
  const landed = new URL(page.url());
  assert.equal(landed.pathname + landed.search, asked);
  const token = await pageToken(page);
  assert.ok(token, 'the token is stored after signing in');
  assert.equal(await meStatus(token), 200);

  await page.getByRole('button', { name: 'Đăng xuất' }).click();
  await page.getByRole('button', { name: 'Đăng nhập' }).waitFor();
  assert.equal(new URL(page.url()).pathname, '/login');
  assert.equal(new URL(page.url()).search, '');
  assert.equal(await pageToken(page), null);
  assert.equal(await meStatus(token), 401, 'the server no longer accepts the signed-out token');

  assert.deepEqual(unexpected(errors), []);
  await page.close();
});

test('a token revoked on the server returns to the sign-in screen', async () => {
  const { page, errors } = await openPage();
  await page.goto(`${ui.url}/login`);
  await signIn(page, ADMIN_PASSWORD);
  await page.getByRole('button', { name: 'Đăng xuất' }).waitFor();
  const token = await pageToken(page);
  assert.ok(token);

  // The same account signs out elsewhere with this page's token.
  const revoked = await fetch(`${api.url}/auth/logout`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}` },
  });
  assert.ok(revoked.ok, `auth/logout answered ${revoked.status}`);

  await page.reload();
  await page.getByRole('button', { name: 'Đăng nhập' }).waitFor();
  const url = new URL(page.url());
  assert.equal(url.pathname, '/login');
  assert.equal(await pageToken(page), null);
  assert.deepEqual(unexpected(errors), []);
  await page.close();
});
