import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import type { Browser } from 'playwright-core';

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

test('the interface reaches the server across origins through CORS', async () => {
  const page = await browser.newPage();
  const errors = collectPageErrors(page);
  await page.addInitScript((url) => localStorage.setItem('tk.apiUrl', url), api.url);
  const health = page.waitForResponse((r) => r.url() === `${api.url}/health`);
  await page.goto(ui.url);

  const res = await health;
  assert.equal(res.status(), 200);
  assert.equal(res.headers()['access-control-allow-origin'], '*');
  await page.getByTestId('server-status').getByText('Máy chủ: đang hoạt động').waitFor();
  assert.equal(await page.title(), 'Tavelo - Quản lý kho');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a stopped server shows as unreachable', async () => {
  const page = await browser.newPage();
  await page.addInitScript(() => localStorage.setItem('tk.apiUrl', 'http://127.0.0.1:9/'));
  await page.goto(ui.url);
  await page.getByTestId('server-status').getByText('Máy chủ: không kết nối được').waitFor();
  await page.close();
});
