import { Decimal, parseDecimal, roundHalfUp } from './decimal';

// ---------------------------------------------------------------------------
// Numbers
//
// Figures arrive as decimal texts and are formatted from exact decimals, never
// through binary floating point, so "0.285" rounds to "0,29" and a 20-digit
// amount keeps every digit.

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}

/**
 * The Vietnamese writing of a number: "." between thousands, "," before the
 * decimals, rounded half away from zero to at most `maxDecimals` decimals and
 * padded with zeros to at least `minDecimals`.
 */
function writeNumber(value: Decimal, maxDecimals: number, minDecimals = 0): string {
  const rounded = roundHalfUp(value, maxDecimals);
  const plain = rounded.abs().toFixed();
  const [whole = '0', fraction = ''] = plain.split('.');
  const decimals = fraction.padEnd(minDecimals, '0');
  // A value that rounds to zero is shown as 0, never as "-0".
  const sign = rounded.isNegative() && !rounded.isZero() ? '-' : '';
  return `${sign}${groupThousands(whole)}${decimals === '' ? '' : `,${decimals}`}`;
}

/**
 * A quantity for the screen, with at most `maxDecimals` decimals (4 unless
 * given; 0 for counts, 6 for unit factors) and no trailing zeros: 1234.5 shows
 * "1.234,5". Absent values and the empty text give "", a text that is no
 * number is shown as it is, and any other kind of value gives "".
 */
export function formatQty(value: unknown, maxDecimals = 4): string {
  if (value === undefined || value === null || value === '') return '';
  const number = parseDecimal(value);
  if (number) return writeNumber(number, maxDecimals);
  return typeof value === 'string' ? value : '';
}

/** Money for the screen: whole units, 1234567.5 shows "1.234.568". Other values as formatQty. */
export function formatMoney(value: unknown): string {
  return formatQty(value, 0);
}

/**
 * A percentage cell: exactly two decimals followed by "%", 12.5 shows
 * "12,50%". A value that does not read as a finite number gives "".
 */
export function formatPct(value: unknown): string {
  const number = parseDecimal(value);
  return number ? `${writeNumber(number, 2, 2)}%` : '';
}

export type NumberKind = 'qty' | 'money' | 'pct';

/**
 * The text of a number cell and whether it is below zero. Absent and empty
 * values show "—"; so does a percentage that is no number.
 */
export function formatNumberCell(
  value: unknown,
  kind: NumberKind,
): { text: string; negative: boolean } {
  const number = parseDecimal(value);
  const negative = number !== undefined && number.isNegative() && !number.isZero();
  if (value === undefined || value === null || value === '') return { text: '—', negative: false };
  if (kind === 'pct') return { text: number ? formatPct(number) : '—', negative };
  const text = kind === 'money' ? formatMoney(value) : formatQty(value, 4);
  return { text: text === '' ? '—' : text, negative };
}

// ---------------------------------------------------------------------------
// Dates
//
// Dates travel as "YYYY-MM-DD" local calendar dates. Timestamps are ISO 8601
// texts and are shown in the computer's own time zone.

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const ISO_DATE_PREFIX = /^\d{4}-\d{2}-\d{2}/;
const ISO_TIMESTAMP =
  /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$/i;
const DAY_MS = 86_400_000;

function pad(value: number, width = 2): string {
  return String(value).padStart(width, '0');
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysInMonth(year: number, month: number): number {
  return month === 2 && isLeapYear(year) ? 29 : (MONTH_DAYS[month - 1] ?? 0);
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function isCalendarDate(year: number, month: number, day: number): boolean {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

/** The local calendar date of a moment, as "YYYY-MM-DD". */
function localIsoDate(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** True when the text is a real calendar date written "YYYY-MM-DD". */
export function isIsoDate(text: unknown): text is string {
  if (typeof text !== 'string') return false;
  const match = ISO_DATE.exec(text);
  return match !== null && isCalendarDate(Number(match[1]), Number(match[2]), Number(match[3]));
}

/** The day number since 1970-01-01 of a "YYYY-MM-DD" text, free of time zones. */
function dayNumber(text: string): number {
  const [year, month, day] = text.split('-').map(Number) as [number, number, number];
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return Math.round(date.getTime() / DAY_MS);
}

function readIsoTimestamp(match: RegExpExecArray): Date | undefined {
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const [hours, minutes, seconds] = [
    Number(match[4] ?? 0),
    Number(match[5] ?? 0),
    Number(match[6] ?? 0),
  ];
  const millis = Math.floor(Number(`0.${match[7] ?? '0'}`) * 1000);
  if (!isCalendarDate(year, month, day) || hours > 23 || minutes > 59 || seconds > 59) {
    return undefined;
  }
  const zone = match[8];
  const date = new Date(0);
  if (zone === undefined) {
    // Without a zone the text is local time, as ISO 8601 has it.
    date.setFullYear(year, month - 1, day);
    date.setHours(hours, minutes, seconds, millis);
    return date;
  }
  date.setUTCFullYear(year, month - 1, day);
  date.setUTCHours(hours, minutes, seconds, millis);
  if (zone.toUpperCase() !== 'Z') {
    const digits = zone.slice(1).replace(':', '');
    const offset = Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2) || 0);
    date.setTime(date.getTime() - (zone.startsWith('-') ? -offset : offset) * 60_000);
  }
  return date;
}

/**
 * Reads a timestamp. ISO 8601 texts are read strictly; any other text is left
 * to the engine's date reader, except bare digits, which it would take as a
 * year or a count and which are no timestamp here.
 */
export function parseTimestamp(text: string): Date | undefined {
  const trimmed = text.trim();
  const match = ISO_TIMESTAMP.exec(trimmed);
  if (match) return readIsoTimestamp(match);
  if (trimmed === '' || /^\d+$/.test(trimmed) || ISO_DATE_PREFIX.test(trimmed)) return undefined;
  const time = Date.parse(trimmed);
  return Number.isFinite(time) ? new Date(time) : undefined;
}

/**
 * A date for the screen: "2024-03-05" shows "05/03/2024". Any text of three
 * parts separated by "-" has its parts reversed and joined by "/"; other texts
 * are shown as they are, and an absent value as "".
 */
export function formatDate(text: string | null | undefined): string {
  if (text === undefined || text === null || text === '') return '';
  const parts = text.split('-');
  return parts.length === 3 ? parts.reverse().join('/') : text;
}

/**
 * A timestamp in local time for the screen: "05/03/2024 09:07:03". A text
 * that is no timestamp is shown as it is, an absent value as "".
 */
export function formatDateTime(text: string | null | undefined): string {
  if (text === undefined || text === null || text === '') return '';
  const date = parseTimestamp(text);
  if (!date) return text;
  const day = `${pad(date.getDate())}/${pad(date.getMonth() + 1)}/${pad(date.getFullYear(), 4)}`;
  return `${day} ${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

/**
 * The "YYYY-MM-DD" text of a value: a picked calendar date gives its local
 * date, a text beginning with "YYYY-MM-DD" those ten characters, any other
 * timestamp text its local date. Anything else gives undefined.
 */
export function toIsoDate(value: unknown): string | undefined {
  if (value instanceof Date) {
    return Number.isNaN(value.getTime()) ? undefined : localIsoDate(value);
  }
  if (typeof value !== 'string') return undefined;
  if (ISO_DATE_PREFIX.test(value)) return value.slice(0, 10);
  const date = parseTimestamp(value);
  return date ? localIsoDate(date) : undefined;
}

/** The local date now, as "YYYY-MM-DD". */
export function today(): string {
  return localIsoDate(new Date());
}

/** The first day of the local month of a date (now when not given), as "YYYY-MM-DD". */
export function firstOfMonth(date: Date = new Date()): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-01`;
}

/**
 * The number of calendar days from `base` (today when not given) to `date`,
 * negative when the date lies before. Both must be "YYYY-MM-DD" dates;
 * otherwise undefined. Time zones and daylight saving play no part.
 */
export function daysFrom(
  date: string | null | undefined,
  base: string | null | undefined = today(),
): number | undefined {
  if (!isIsoDate(date) || !isIsoDate(base)) return undefined;
  return dayNumber(date) - dayNumber(base);
}

/** True when `date` lies between `base` (today when not given) and N days after it, both included. */
export function isWithinDays(
  date: string | null | undefined,
  days: number,
  base?: string | null,
): boolean {
  const diff = base === undefined ? daysFrom(date) : daysFrom(date, base);
  return diff !== undefined && diff >= 0 && diff <= days;
}

const DISPLAY_DATE = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/;

/**
 * Reads a date as typed in a date field: "DD/MM/YYYY", with day and month of
 * one or two digits ("5/3/2024"), or "YYYY-MM-DD". Gives the "YYYY-MM-DD"
 * text of a real calendar date, else null.
 */
export function parseDisplayDate(text: string): string | null {
  const trimmed = text.trim();
  if (isIsoDate(trimmed)) return trimmed;
  const match = DISPLAY_DATE.exec(trimmed);
  if (!match) return null;
  const [day, month, year] = [Number(match[1]), Number(match[2]), Number(match[3])];
  return isCalendarDate(year, month, day) ? `${pad(year, 4)}-${pad(month)}-${pad(day)}` : null;
}
