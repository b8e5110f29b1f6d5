import DecimalJs from 'decimal.js';
import { describe, expect, it } from 'vitest';

import {
  Decimal,
  decimalText,
  fixedText,
  isPlainDecimal,
  parseDecimal,
  parsePlainDecimal,
  roundedText,
  sumDecimals,
} from './decimal';

const d = (text: string) => new Decimal(text);

describe('decimal arithmetic', () => {
  it.each([
    ['1 ÷ 3 keeps 20 significant digits', d('1').div(3), '0.33333333333333333333'],
    ['2 ÷ 3 rounds its 21st digit half up', d('2').div(3), '0.66666666666666666667'],
    [
      'a tie in the 21st digit goes away from zero',
      d('12345678901234567890').plus('0.5'),
      '12345678901234567891',
    ],
    [
      'a negative tie goes away from zero',
      d('-12345678901234567890').minus('0.5'),
      '-12345678901234567891',
    ],
    ['0.1 + 0.2 is exact', d('0.1').plus('0.2'), '0.3'],
    ['quantity × factor', d('2.5').times('0.333333'), '0.8333325'],
  ])('%s', (_name, value, expected) => {
    expect(decimalText(value)).toBe(expected);
  });

  it('is not changed by configuring the library for anyone else', () => {
    const saved = { precision: DecimalJs.precision, rounding: DecimalJs.rounding };
    DecimalJs.set({ precision: 5, rounding: DecimalJs.ROUND_DOWN });
    try {
      expect(decimalText(d('2').div(3))).toBe('0.66666666666666666667');
      expect(fixedText(d('2.5'), 0)).toBe('3');
    } finally {
      DecimalJs.set(saved);
    }
    expect(Decimal.precision).toBe(20);
    expect(Decimal.rounding).toBe(DecimalJs.ROUND_HALF_UP);
  });
});

describe('writing decimals', () => {
  it.each([
    ['12.500', '12.5'],
    ['-0', '0'],
    ['-0.0001', '-0.0001'],
    ['0.0000001', '0.0000001'],
    ['1250000', '1250000'],
    ['1e21', '1000000000000000000000'],
  ])('%s is written %s', (text, expected) => {
    expect(decimalText(d(text))).toBe(expected);
  });

  it.each([
    // 1.005 is 1.00499999… in binary floating point, and would round down there.
    ['1.005', 2, '1.01', '1.01'],
    ['2.5', 0, '3', '3'],
    ['-2.5', 0, '-3', '-3'],
    ['-0.004', 2, '0.00', '0'],
    ['0.8333325', 4, '0.8333', '0.8333'],
    ['12.1', 4, '12.1000', '12.1'],
  ])('%s rounded to %i decimals: fixed %s, plain %s', (text, decimals, fixed, plain) => {
    expect(fixedText(d(text), decimals)).toBe(fixed);
    expect(roundedText(d(text), decimals)).toBe(plain);
  });
});

describe('reading decimals', () => {
  it.each([
    ['12', true],
    [' 12.5 ', true],
    ['0.0001', true],
    ['', false],
    ['-1', false],
    ['+1', false],
    ['1e3', false],
    ['5.', false],
    ['.5', false],
    ['2,5', false],
    ['1 000', false],
  ])('plain unsigned decimal %j: %s', (text, plain) => {
    expect(isPlainDecimal(text)).toBe(plain);
    expect(parsePlainDecimal(text) !== undefined).toBe(plain);
  });

  it.each<[unknown, string | undefined]>([
    [' -12.5 ', '-12.5'],
    ['1e3', '1000'],
    ['+.5', '0.5'],
    [0.1, '0.1'],
    [-3, '-3'],
    [d('7.25'), '7.25'],
    ['', undefined],
    ['abc', undefined],
    ['0x10', undefined],
    ['Infinity', undefined],
    ['NaN', undefined],
    [Number.NaN, undefined],
    [Number.POSITIVE_INFINITY, undefined],
    [true, undefined],
    [null, undefined],
  ])('reads %j as %s', (value, expected) => {
    const parsed = parseDecimal(value);
    expect(parsed && decimalText(parsed)).toBe(expected);
  });

  it('sums exactly and counts what is no number as zero', () => {
    expect(decimalText(sumDecimals(['0.1', '0.2', 'x', null, 3]))).toBe('3.3');
  });
});

// ---------------------------------------------------------------------------
// Differential test: random cases against Python's decimal module with 20
// digits and ROUND_HALF_UP, the reference the server's decimals are held to.

type SpawnSync = (
  command: string,
  args: string[],
  options: { input: string; encoding: 'utf8'; maxBuffer: number },
) => { status: number | null; stdout: string; stderr: string; error?: Error };

async function loadSpawnSync(): Promise<SpawnSync> {
  // Loaded by name so that the interface's type check needs no Node types.
  const moduleName = 'node:child_process';
  const childProcess = (await import(/* @vite-ignore */ moduleName)) as { spawnSync: SpawnSync };
  return childProcess.spawnSync;
}

const REFERENCE = `
import decimal, sys
from decimal import Decimal
ctx = decimal.Context(prec=20, rounding=decimal.ROUND_HALF_UP, Emax=999, Emin=-999)
decimal.setcontext(ctx)
def text(v):
    s = format(v.normalize(ctx), 'f')
    return '0' if v.is_zero() else s
out = []
for line in sys.stdin:
    op, a, b = line.split()
    a = Decimal(a)
    if op == 'round':
        r = a.quantize(Decimal(1).scaleb(-int(b)), rounding=decimal.ROUND_HALF_UP, context=decimal.Context(prec=60))
    else:
        b = Decimal(b)
        r = {'add': ctx.add, 'sub': ctx.subtract, 'mul': ctx.multiply, 'div': ctx.divide}[op](a, b)
    out.append(text(r))
print('\\n'.join(out))
`;

/** A small seeded generator, so that a failure can be repeated. */
function generator(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function randomDecimal(random: () => number): string {
  const digits = 1 + Math.floor(random() * 20);
  let coefficient = String(1 + Math.floor(random() * 9));
  for (let i = 1; i < digits; i++) coefficient += String(Math.floor(random() * 10));
  // Many values end in 5, so that ties are common.
  if (random() < 0.3) coefficient = `${coefficient.slice(0, -1)}5`;
  const scale = Math.floor(random() * 25) - 4;
  const sign = random() < 0.3 ? '-' : '';
  if (scale <= 0) return `${sign}${coefficient}${'0'.repeat(-scale)}`;
  const padded = coefficient.padStart(scale + 1, '0');
  return `${sign}${padded.slice(0, -scale)}.${padded.slice(-scale)}`;
}

describe('against the reference', () => {
  it('agrees on 10,000 random sums, differences, products, quotients and roundings', async () => {
    const seed = Date.now() % 1_000_000;
    const random = generator(seed);
    const ops = ['add', 'sub', 'mul', 'div', 'round'] as const;
    const cases: string[] = [];
    const ours: string[] = [];
    for (let i = 0; i < 10_000; i++) {
      const op = ops[i % ops.length] ?? 'add';
      const a = randomDecimal(random);
      let b = op === 'round' ? String(Math.floor(random() * 7)) : randomDecimal(random);
      if (op === 'div' && new Decimal(b).isZero()) b = '7';
      cases.push(`${op} ${a} ${b}`);
      const x = new Decimal(a);
      const result =
        op === 'add'
          ? x.plus(b)
          : op === 'sub'
            ? x.minus(b)
            : op === 'mul'
              ? x.times(b)
              : op === 'div'
                ? x.div(b)
                : x.toDecimalPlaces(Number(b), Decimal.ROUND_HALF_UP);
      ours.push(decimalText(result));
    }

    const spawnSync = await loadSpawnSync();
    const run = spawnSync('python3', ['-c', REFERENCE], {
      input: `${cases.join('\n')}\n`,
      encoding: 'utf8',
      maxBuffer: 16 * 1024 * 1024,
    });
    expect(run.error).toBeUndefined();
    expect(run.stderr).toBe('');
    const reference = run.stdout.trimEnd().split('\n');
    const mismatches = cases
      .map((line, i) => ({ line, ours: ours[i], reference: reference[i] }))
      .filter((entry) => entry.ours !== entry.reference);
    expect({ seed, mismatches: mismatches.slice(0, 5) }).toEqual({ seed, mismatches: [] });
    expect(reference).toHaveLength(cases.length);
    // Starting the reference process can take a while on a busy machine.
  }, 30_000);
});
