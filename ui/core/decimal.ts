import DecimalJs from 'decimal.js';

/**
 * The decimal type of the whole interface: 20 significant digits per result and
 * rounding half away from zero, the same rules the Warehouse API computes by.
 *
 * It is a private copy of decimal.js's constructor, so no other code that
 * configures the library's shared constructor can change how figures here are
 * computed, and nothing here changes it for anyone else.
 */
export const Decimal = DecimalJs.clone({
  precision: 20,
  rounding: DecimalJs.ROUND_HALF_UP,
  // Plain notation for every magnitude a business figure can have.
  toExpNeg: -60,
  toExpPos: 60,
});

// The instances of the copy are ordinary decimal.js instances.
export type Decimal = DecimalJs;

/** Anything the decimal helpers read: a decimal text, a number or a decimal. */
export type DecimalInput = string | number | Decimal | null | undefined;

// A plain unsigned decimal as the Warehouse API accepts it: digits, optionally
// a point and more digits, and nothing else once trimmed.
const PLAIN_UNSIGNED = /^\d+(\.\d+)?$/;

// What counts as a written number: an optional sign, digits with an optional
// fraction (either side of the point may be empty, not both), and an optional
// exponent. Hexadecimal, "Infinity" and "NaN", which decimal.js would also
// accept, are not numbers a user or the server writes.
const NUMBER_TEXT = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

/**
 * True when the text, trimmed, is a plain unsigned decimal: digits,
 * optionally followed by "." and more digits. No sign, comma, exponent or
 * inner space. This is the form quantities and prices are sent in.
 */
export function isPlainDecimal(text: string | null | undefined): boolean {
  return typeof text === 'string' && PLAIN_UNSIGNED.test(text.trim());
}

/** Reads a plain unsigned decimal (see isPlainDecimal); anything else gives undefined. */
export function parsePlainDecimal(text: string | null | undefined): Decimal | undefined {
  if (typeof text !== 'string') return undefined;
  const trimmed = text.trim();
  return PLAIN_UNSIGNED.test(trimmed) ? new Decimal(trimmed) : undefined;
}

/**
 * Reads any finite number: a decimal, a finite JavaScript number, or a text
 * that reads as one (surrounding white space, a sign and an exponent
 * allowed). Everything else, the empty text included, gives undefined.
 */
export function parseDecimal(value: unknown): Decimal | undefined {
  if (Decimal.isDecimal(value)) return value.isFinite() ? new Decimal(value) : undefined;
  if (typeof value === 'number') return Number.isFinite(value) ? new Decimal(value) : undefined;
  if (typeof value !== 'string') return undefined;
  const text = value.trim();
  return NUMBER_TEXT.test(text) ? new Decimal(text) : undefined;
}

/** Reads a value as parseDecimal does, with zero for anything that is no number. */
export function decimalOrZero(value: unknown): Decimal {
  return parseDecimal(value) ?? new Decimal(0);
}

/**
 * The canonical text of a decimal, as the Warehouse API writes it: no
 * exponent, no trailing fractional zeros, no bare point, and "-" only on a
 * value below zero ("0", "12.5", "-0.0001").
 */
export function decimalText(value: Decimal): string {
  return value.isZero() ? '0' : value.toFixed();
}

/** Rounds to a number of decimal places, ties away from zero. */
export function roundHalfUp(value: Decimal, decimals: number): Decimal {
  return value.toDecimalPlaces(decimals, Decimal.ROUND_HALF_UP);
}

/** Rounds half away from zero and writes exactly that many decimals ("2.50"). */
export function fixedText(value: Decimal, decimals: number): string {
  const rounded = roundHalfUp(value, decimals);
  // Avoids "-0.00" for a small negative value that rounds to zero.
  return (rounded.isZero() ? new Decimal(0) : rounded).toFixed(decimals);
}

/** Rounds half away from zero and writes the result without trailing zeros. */
export function roundedText(value: Decimal, decimals: number): string {
  return decimalText(roundHalfUp(value, decimals));
}

/** The exact sum of the values; texts that are no number count as zero. */
export function sumDecimals(values: Iterable<unknown>): Decimal {
  let total = new Decimal(0);
  for (const value of values) total = total.plus(decimalOrZero(value));
  return total;
}
