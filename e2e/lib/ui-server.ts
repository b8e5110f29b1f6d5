import path from 'node:path';

import { ROOT, UI_DIST } from './env.ts';
import { freePort, start, waitFor, type Started } from './process.ts';

/** The built interface served on its own loopback port, as `make run` does without a display. */
export interface UiServer {
  url: string;
  process: Started;
  stop: () => Promise<void>;
}

export async function startUiServer(): Promise<UiServer> {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const proc = start('python3', [
    path.join(ROOT, 'scripts/serve-ui.py'),
    '--root',
    UI_DIST,
    '--listen',
    `127.0.0.1:${port}`,
  ]);
  await waitFor(async () => (await fetch(`${url}/`)).ok, `the interface on ${url}`);
  return { url, process: proc, stop: () => proc.stop() };
}
