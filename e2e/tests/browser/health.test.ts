import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { startApiServer, type ApiServer } from '../../lib/api-server.ts';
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

const WARNING = 'Không kết nối được máy chủ API';

async function newPage(): Promise<Page> {
  return browser.newPage();
}

test('the sign-in screen reaches the server across origins through CORS', async () => {
  const page = await newPage();
  const errors = collectPageErrors(page);
  await page.addInitScript((url) => localStorage.setItem('tk.apiUrl', url), api.url);
  const health = page.waitForResponse((r) => r.url() === `${api.url}/health`);
  await page.goto(ui.url);

  const res = await health;
  assert.equal(res.status(), 200);
  assert.equal(res.headers()['access-control-allow-origin'], '*');
  assert.equal(((await res.json()) as { ok?: unknown }).ok, true);
  await page.getByRole('button', { name: 'Đăng nhập' }).waitFor();
  // The check has answered by now; a reachable server shows no warning.
  assert.equal(await page.getByText(WARNING).count(), 0);
  assert.equal(await page.title(), 'Tavelo - Quản lý kho');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a stopped server shows the connection warning with its address', async () => {
  const page = await newPage();
  await page.addInitScript(() => localStorage.setItem('tk.apiUrl', 'http://127.0.0.1:9/'));
  await page.goto(ui.url);
  const warning = page.getByRole('alert').filter({ hasText: WARNING });
  await warning.waitFor();
  assert.match(
    (await warning.textContent()) ?? '',
    /Không kết nối được tới máy chủ API \(http:\/\/127\.0\.0\.1:9\)\. Hãy kiểm tra kết nối/,
  );
  await page.close();
});
