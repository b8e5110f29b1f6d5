import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { ADMIN_PASSWORD, startApiServer, type ApiServer } from '../../lib/api-server.ts';
import { collectPageErrors, launchChromium } from '../../lib/chromium.ts';
import { startUiServer, type UiServer } from '../../lib/ui-server.ts';

// A manager creates, edits and finds a product; a storekeeper reads it.

const MANAGER = { username: 'ql_e2e', password: 'quan-ly-password-1', fullName: 'Lê Quản Lý' };
const KEEPER = { username: 'tk_e2e', password: 'thu-kho-password-1', fullName: 'Phan Thủ Kho' };

// Screenshots of the screens, for a person to look at, when a folder is given.
const SHOTS_DIR = process.env.TAVELO_SHOTS_DIR;

async function shoot(page: Page, name: string, end: 'top' | 'bottom' = 'top'): Promise<void> {
  if (SHOTS_DIR === undefined) return;
  mkdirSync(SHOTS_DIR, { recursive: true });
  // The main area scrolls by itself; the picture shows one end of the screen
  // once dialogs and notifications have finished moving in.
  await page.evaluate((top) => {
    const main = document.getElementById('app-main');
    main?.scrollTo(0, top ? 0 : main.scrollHeight);
  }, end === 'top');
  await page.waitForTimeout(500);
  await page.screenshot({ path: path.join(SHOTS_DIR, `${name}.png`) });
}

let api: ApiServer;
let ui: UiServer;
let browser: Browser;
let adminToken: string;
/** Filled in by the first test and read by the later ones. */
let productId: number | undefined;

async function call<T>(method: string, path: string, body?: unknown, token = adminToken): Promise<T> {
  const res = await fetch(`${api.url}/${path}`, {
    method,
    headers: {
      authorization: `Bearer ${token}`,
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
    },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  const text = await res.text();
  assert.ok(res.ok, `${method} ${path} answered ${res.status}: ${text}`);
  return (text === '' ? undefined : JSON.parse(text)) as T;
}

before(async () => {
  api = await startApiServer();
  ui = await startUiServer();
  browser = await launchChromium();
  const login = await fetch(`${api.url}/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ login: 'admin', password: ADMIN_PASSWORD }),
  });
  adminToken = ((await login.json()) as { token: string }).token;
  await call('POST', 'users', { ...MANAGER, role: 'quan_ly' });
  await call('POST', 'users', { ...KEEPER, role: 'thu_kho' });
  for (const name of ['Kg', 'Gói', 'Thùng']) await call('POST', 'uoms', { name });
  await call('POST', 'product-groups', { code: 'CF', name: 'Cà phê' });
});

after(async () => {
  await browser?.close();
  await ui?.stop();
  await api?.stop();
});

async function signedIn(account: { username: string; password: string }, path: string) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = collectPageErrors(page);
  await page.addInitScript((url) => localStorage.setItem('tk.apiUrl', url), api.url);
  await page.goto(`${ui.url}/login?redirect=${encodeURIComponent(path)}`);
  await page.getByLabel('Tài khoản hoặc email').fill(account.username);
  await page.getByLabel('Mật khẩu').fill(account.password);
  await page.getByRole('button', { name: 'Đăng nhập' }).click();
  await page.getByRole('button', { name: 'Đăng xuất' }).waitFor();
  return { page, errors };
}

/** Picks an entry of a searchable select by typing part of it. */
async function choose(page: Page, input: ReturnType<Page['getByRole']>, option: string) {
  await input.click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

interface StoredProduct {
  id: number;
  name: string;
  baseUomName: string;
  groupName: string | null;
  defaultSalePrice?: string | null;
  uoms: { uomName: string; factor: string }[];
}

test('a manager creates a product with two alternate units, then edits it', async () => {
  const { page, errors } = await signedIn(MANAGER, '/danh-muc/hang-hoa');
  await page.getByRole('heading', { name: 'Hàng hóa' }).waitFor();
  await page.getByRole('button', { name: 'Thêm' }).click();
  await page.getByRole('heading', { name: 'Thêm hàng hóa' }).waitFor();
  assert.equal(new URL(page.url()).pathname, '/danh-muc/hang-hoa/moi');

  await page.getByRole('textbox', { name: 'Mã' }).fill('cf-sua-da');
  await page.getByRole('textbox', { name: 'Tên' }).fill('Cà phê sữa đá');
  await choose(page, page.getByRole('combobox', { name: 'Nhóm hàng' }), 'CF — Cà phê');
  await choose(page, page.getByRole('combobox', { name: 'ĐVT gốc' }), 'Kg');
  await page.getByRole('button', { name: 'Thêm ĐVT' }).click();
  await page.getByRole('button', { name: 'Thêm ĐVT' }).click();
  const units = page.getByRole('combobox', { name: 'ĐVT phụ' });
  const factors = page.getByRole('textbox', { name: 'Hệ số' });
  await choose(page, units.nth(0), 'Gói');
  await factors.nth(0).fill('0,25');
  await choose(page, units.nth(1), 'Thùng');
  await factors.nth(1).fill('12');
  await page.getByRole('textbox', { name: 'Giá bán gợi ý' }).fill('45000');
  await page.getByRole('button', { name: 'Lưu' }).click();

  await page.getByText('Đã tạo hàng hóa').waitFor();
  await page.getByRole('heading', { name: 'Sửa hàng hóa' }).waitFor();
  const match = /\/danh-muc\/hang-hoa\/(\d+)$/.exec(new URL(page.url()).pathname);
  assert.ok(match, `the new product's page opens, not ${page.url()}`);
  productId = Number(match[1]);
  const created = await call<StoredProduct>('GET', `products/${productId}`);
  assert.equal(created.name, 'Cà phê sữa đá');
  assert.equal(created.baseUomName, 'Kg');
  assert.equal(created.groupName, 'Cà phê');
  assert.equal(created.defaultSalePrice, '45000');
  assert.deepEqual(
    created.uoms.map((u) => [u.uomName, u.factor]),
    [
      ['Gói', '0.25'],
      ['Thùng', '12'],
    ],
  );
  // The server stores codes in capitals; the form takes the fresh record.
  await page.getByText('CF-SUA-DA — Cà phê sữa đá').waitFor();

  const name = page.getByRole('textbox', { name: 'Tên' });
  await name.fill('Cà phê sữa đá đặc biệt');
  await factors.nth(1).fill('24');
  // Ctrl+S saves like the button does.
  await page.keyboard.press('Control+s');
  await page.getByText('Đã lưu hàng hóa').waitFor();
  await page.getByText('CF-SUA-DA — Cà phê sữa đá đặc biệt').waitFor();
  const edited = await call<StoredProduct>('GET', `products/${productId}`);
  assert.equal(edited.name, 'Cà phê sữa đá đặc biệt');
  assert.deepEqual(
    edited.uoms.map((u) => [u.uomName, u.factor]),
    [
      ['Gói', '0.25'],
      ['Thùng', '24'],
    ],
  );

  await shoot(page, 'product-form');
  await shoot(page, 'product-form-end', 'bottom');
  assert.deepEqual(errors, []);
  await page.close();
});

test('an accent-less search finds the product, with one request for fast typing', async () => {
  assert.ok(productId, 'the product of the first test exists');
  // Another product that the search must leave out.
  await call('POST', 'products', {
    code: 'TRA-01',
    name: 'Trà xanh',
    origin: null,
    packing: null,
    groupId: null,
    baseUomId: 1,
    trackLot: false,
    defaultVatType: 'none',
    defaultVatRate: null,
    minStock: null,
    uoms: [],
  });
  const { page, errors } = await signedIn(MANAGER, '/danh-muc/hang-hoa');
  await page.getByRole('row', { name: /TRA-01/ }).waitFor();

  const searches: string[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.origin === api.url && url.pathname === '/products' && url.searchParams.has('q')) {
      searches.push(url.searchParams.get('q') ?? '');
    }
  });
  // Keys 40 ms apart: well inside the 300 ms pause that starts a search.
  await page.getByRole('textbox', { name: 'Tìm kiếm' }).pressSequentially('ca phe', { delay: 40 });
  await page.getByRole('row', { name: /TRA-01/ }).waitFor({ state: 'detached' });
  await page.getByRole('row', { name: /Cà phê sữa đá đặc biệt/ }).waitFor();
  // Long enough for a late second request to show.
  await page.waitForTimeout(800);
  assert.deepEqual(searches, ['ca phe']);
  assert.equal(new URL(page.url()).searchParams.get('q'), 'ca phe');

  await shoot(page, 'product-list');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a storekeeper reads the product without prices and cannot change it', async () => {
  assert.ok(productId, 'the product of the first test exists');
  const { page, errors } = await signedIn(KEEPER, `/danh-muc/hang-hoa/${productId}`);
  await page.getByRole('heading', { name: 'Sửa hàng hóa' }).waitFor();
  await page.getByText('Cà phê sữa đá đặc biệt', { exact: true }).waitFor();
  await page.getByRole('cell', { name: 'Thùng' }).waitFor();
  assert.equal(await page.getByRole('textbox').count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Lưu' }).count(), 0);
  assert.equal(await page.getByText('Giá gợi ý').count(), 0);
  assert.equal(await page.getByText('Giá bán gợi ý').count(), 0);
  assert.equal(await page.getByText('45.000').count(), 0);
  await shoot(page, 'product-view');

  // The list has no add button and no price columns either.
  await page.goto(`${ui.url}/danh-muc/hang-hoa`);
  await page.getByRole('row', { name: /CF-SUA-DA/ }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Thêm' }).count(), 0);
  assert.equal(await page.getByRole('columnheader', { name: 'Giá bán gợi ý' }).count(), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a manager opens a partner that is supplier and customer', async () => {
  await call('POST', 'partners', {
    code: 'NCC-HV',
    name: 'Công ty TNHH Hạt Vàng',
    isSupplier: true,
    isCustomer: true,
    taxCode: '0312345678',
    address: '',
    contactName: '',
    phone: '0909 123 456',
    email: '',
    bankAccount: '',
    representative: '',
    representativeTitle: '',
    note: '',
    isActive: true,
    paymentDays: 30,
  });
  const { page, errors } = await signedIn(MANAGER, '/danh-muc/doi-tac');
  const row = page.getByRole('row', { name: /NCC-HV/ });
  await row.getByText('Khách hàng').waitFor();
  await shoot(page, 'partner-list');
  await row.getByRole('button', { name: 'Sửa' }).click();
  const dialog = page.getByRole('dialog', { name: 'Sửa đối tác' });
  assert.equal(
    await dialog.getByRole('textbox', { name: 'Hạn thanh toán khi mua (ngày)' }).inputValue(),
    '30',
  );
  assert.equal(await dialog.getByRole('checkbox', { name: 'Là khách hàng' }).isChecked(), true);
  await shoot(page, 'partner-dialog');
  assert.deepEqual(errors, []);
  await page.close();
});
