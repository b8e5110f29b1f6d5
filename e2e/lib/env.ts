import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const BIN_DIR = process.env.TAVELO_BIN_DIR ?? path.join(ROOT, 'build/debug/bin');
// A build elsewhere can be tested without touching the shared ui/dist.
export const UI_DIST = process.env.TAVELO_UI_DIST ?? path.join(ROOT, 'ui/dist');

export function binary(name: string): string {
  const file = path.join(BIN_DIR, name);
  if (!existsSync(file)) throw new Error(`${file} is missing: build the project first (make build)`);
  return file;
}
