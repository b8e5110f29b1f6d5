import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApiServer, type ApiServer } from '../../lib/api-server.ts';
import { ROOT } from '../../lib/env.ts';
import { waitFor } from '../../lib/process.ts';
import { startShell, type Shell } from '../../lib/webdriver.ts';

let api: ApiServer;
let shell: Shell;

before(async () => {
  api = await startApiServer();
  shell = await startShell();
});

after(async () => {
  await shell?.quit();
  await api?.stop();
});

test('the desktop window shows the built-in interface and reaches the server', async () => {
  assert.equal(await shell.call('GET', '/title'), 'Tavelo - Quản lý kho');
  const origin = await shell.execute<string>('return location.origin');
  assert.doesNotMatch(origin, /^https?:/, 'the interface must come from the built-in files');

  await shell.execute('localStorage.setItem("tk.apiUrl", arguments[0]);', api.url);
  // WebDriver's refresh returns once the new page has loaded, so nothing below
  // can run against the page that is going away.
  await shell.call('POST', '/refresh', {});
  await waitFor(
    async () => shell.execute<boolean>('return !!document.querySelector("button[type=submit]")'),
    'the sign-in screen',
  );
  // The built-in page's origin differs from the server's: only CORS lets this
  // through, and a refusal would fail every attempt. A few attempts are
  // allowed because the web view's network process can drop a request that
  // races the sign-in screen's own connection check on the same connection.
  let health = '';
  await waitFor(
    async () => {
      health = await shell.executeAsync<string>(
        'const done = arguments[arguments.length - 1];' +
          'fetch(arguments[0] + "/health").then(r => r.text()).then(done, e => done("error: " + e));',
        api.url,
      );
      return /"ok":true/.test(health);
    },
    'the server to answer the built-in page',
    5000,
  ).catch(() => undefined);
  assert.match(health, /"ok":true/);

  // The face is loaded on first use, which a busy machine may not have done
  // yet: asking for it waits until it is there. The answer lists the faces
  // that loaded, and is empty when the built-in font could not be used.
  const font = await shell.executeAsync<boolean>(
    'const done = arguments[arguments.length - 1];' +
      'document.fonts.load("16px \\"Fira Sans\\"", "Quản lý kho")' +
      '.then((faces) => done(faces.length > 0), () => done(false));',
  );
  assert.equal(font, true);

  const dir = path.join(ROOT, 'e2e/artifacts');
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, 'shell-window.png'), await shell.screenshot());
});
