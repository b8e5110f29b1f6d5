import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { binary } from './env.ts';
import { freePort, start, waitFor, type Started } from './process.ts';

export const ADMIN_PASSWORD = 'e2e-admin-password-1';

/** A real Warehouse API on a free loopback port with a fresh temporary database. */
export interface ApiServer {
  url: string;
  dataDir: string;
  process: Started;
  stop: () => Promise<void>;
}

export async function startApiServer(): Promise<ApiServer> {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'tavelo-e2e-data-'));
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const proc = start(binary('tavelo-server'), ['--listen', `127.0.0.1:${port}`, '--data', dataDir], {
    env: { ...process.env, TAVELO_ADMIN_PASSWORD: ADMIN_PASSWORD },
  });
  try {
    await waitFor(async () => (await fetch(`${url}/health`)).ok, `tavelo-server on ${url}`);
  } catch (e) {
    await proc.stop();
    throw new Error(`${(e as Error).message}\n${proc.output()}`, { cause: e });
  }
  return {
    url,
    dataDir,
    process: proc,
    stop: async () => {
      await proc.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
