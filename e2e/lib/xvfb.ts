import { spawn } from 'node:child_process';

import { type Started } from './process.ts';

/** A private X server on a free display number, for the desktop window. */
export interface Display extends Started {
  display: string;
}

export async function startXvfb(): Promise<Display> {
  // -displayfd makes Xvfb pick a free display and write its number to fd 3 once it is ready.
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let out = '';
  child.stderr?.on('data', (d: Buffer) => (out += d.toString()));
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  const number = await new Promise<string>((resolve, reject) => {
    let text = '';
    const fd3 = child.stdio[3] as NodeJS.ReadableStream;
    fd3.on('data', (d: Buffer) => {
      text += d.toString();
      if (text.includes('\n')) resolve(text.trim());
    });
    child.once('exit', () => reject(new Error(`Xvfb ended early: ${out}`)));
    setTimeout(() => reject(new Error(`Xvfb did not start: ${out}`)), 15000);
  });
  return {
    child,
    display: `:${number}`,
    output: () => out,
    stop: async () => {
      if (child.exitCode !== null) return;
      child.kill('SIGTERM');
      await exited;
    },
  };
}
