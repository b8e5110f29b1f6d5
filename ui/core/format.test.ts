import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Decimal } from './decimal';
import {
  daysFrom,
  firstOfMonth,
  formatDate,
  formatDateTime,
  formatMoney,
  formatNumberCell,
  formatPct,
  formatQty,
  isWithinDays,
  parseDisplayDate,
  toIsoDate,
  today,
} from './format';

describe('numbers', () => {
  it.each<[unknown, number | undefined, string]>([
    [1234.5, undefined, '1.234,5'],
    ['0.333333', undefined, '0,3333'],
    ['12.50000', undefined, '12,5'],
    ['1.23456', undefined, '1,2346'],
    ['1.23456', 0, '1'],
    ['0.00005', undefined, '0,0001'],
    ['-0.00004', undefined, '0'],
    ['-1234567.891', 2, '-1.234.567,89'],
    ['1.2345675', 6, '1,234568'],
    ['123456789012345678.5', 0, '123.456.789.012.345.679'],
    [new Decimal('7.25'), 1, '7,3'],
    ['abc', undefined, 'abc'],
    ['', undefined, ''],
    [null, undefined, ''],
    [undefined, undefined, ''],
    [Number.NaN, undefined, ''],
    [true, undefined, ''],
    [{ qty: 1 }, undefined, ''],
  ])('formatQty(%j, %s) shows %j', (value, decimals, expected) => {
    expect(formatQty(value, decimals)).toBe(expected);
  });

  it.each<[unknown, string]>([
    [1234567.5, '1.234.568'],
    ['-1500.5', '-1.501'],
    ['999.4999', '999'],
    ['0', '0'],
    ['x', 'x'],
  ])('formatMoney(%j) shows %j', (value, expected) => {
    expect(formatMoney(value)).toBe(expected);
  });

  it.each<[unknown, string]>([
    [12.5, '12,50%'],
    ['0.125', '0,13%'],
    ['-3.005', '-3,01%'],
    ['1234.5', '1.234,50%'],
    ['x', ''],
  ])('formatPct(%j) shows %j', (value, expected) => {
    expect(formatPct(value)).toBe(expected);
  });

  it.each<[unknown, 'qty' | 'money' | 'pct', string, boolean]>([
    ['-3', 'qty', '-3', true],
    ['', 'qty', '—', false],
    [null, 'money', '—', false],
    ['x', 'pct', '—', false],
    ['x', 'qty', 'x', false],
    ['-1500.5', 'money', '-1.501', true],
    ['12.5', 'pct', '12,50%', false],
    ['0', 'qty', '0', false],
  ])('number cell %j as %s shows %j, red: %s', (value, kind, text, negative) => {
    expect(formatNumberCell(value, kind)).toEqual({ text, negative });
  });
});

describe('dates', () => {
  beforeEach(() => {
    // Vietnam's zone is seven hours ahead of UTC, so local and UTC dates differ.
    vi.stubEnv('TZ', 'Asia/Ho_Chi_Minh');
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it.each<[string | null | undefined, string]>([
    ['2024-03-05', '05/03/2024'],
    ['05/03/2024', '05/03/2024'],
    ['2024-03', '2024-03'],
    ['', ''],
    [null, ''],
  ])('formatDate(%j) shows %j', (text, expected) => {
    expect(formatDate(text)).toBe(expected);
  });

  it.each<[string, string]>([
    ['2024-03-05T02:07:03Z', '05/03/2024 09:07:03'],
    ['2024-03-05T02:07:03.250+00:00', '05/03/2024 09:07:03'],
    ['2024-03-05T09:07:03+07:00', '05/03/2024 09:07:03'],
    ['2024-03-05T20:00:00-05:00', '06/03/2024 08:00:00'],
    ['2024-03-05 09:07:03', '05/03/2024 09:07:03'],
    ['2024-12-31T17:00:00Z', '01/01/2025 00:00:00'],
    ['2024-02-30T10:00:00Z', '2024-02-30T10:00:00Z'],
    ['hôm qua', 'hôm qua'],
    ['12', '12'],
  ])('formatDateTime(%j) shows %j', (text, expected) => {
    expect(formatDateTime(text)).toBe(expected);
  });

  it.each<[unknown, string | undefined]>([
    [new Date(Number.NaN), undefined],
    ['2024-03-05', '2024-03-05'],
    // A text that begins with a date is that date, whatever follows.
    ['2024-03-05T20:00:00Z', '2024-03-05'],
    ['Tue, 05 Mar 2024 20:00:00 GMT', '2024-03-06'],
    ['05/03/2024x', undefined],
    ['abc', undefined],
    [20240305, undefined],
    [null, undefined],
  ])('toIsoDate(%j) gives %j', (value, expected) => {
    expect(toIsoDate(value)).toBe(expected);
  });

  it('takes today and the first of the month from the local clock', () => {
    vi.useFakeTimers({ now: new Date('2024-03-31T17:30:00Z') });
    expect(today()).toBe('2024-04-01');
    expect(firstOfMonth()).toBe('2024-04-01');
    expect(firstOfMonth(new Date(2024, 1, 29))).toBe('2024-02-01');
    // A date picked in a field is a local calendar date.
    expect(toIsoDate(new Date(2024, 2, 5, 23, 59))).toBe('2024-03-05');
    expect(toIsoDate(new Date('2024-03-05T20:00:00Z'))).toBe('2024-03-06');
  });

  it.each<[string | null, string | null, number | undefined]>([
    ['2024-03-01', '2024-02-28', 2],
    ['2024-03-01', '2024-03-05', -4],
    ['2025-01-01', '2024-01-01', 366],
    ['2024-03-05', '2024-03-05', 0],
    ['2024-02-30', '2024-03-05', undefined],
    ['05/03/2024', '2024-03-05', undefined],
    [null, '2024-03-05', undefined],
  ])('daysFrom(%j, %j) is %s', (date, base, expected) => {
    expect(daysFrom(date, base)).toBe(expected);
  });

  it('counts calendar days across a change to summer time', () => {
    vi.stubEnv('TZ', 'America/New_York');
    expect(daysFrom('2024-03-11', '2024-03-10')).toBe(1);
    expect(daysFrom('2024-11-04', '2024-11-03')).toBe(1);
  });

  it('tells whether a date lies within N days from today', () => {
    vi.useFakeTimers({ now: new Date(2024, 2, 5, 12) });
    expect(daysFrom('2024-03-10')).toBe(5);
    expect(isWithinDays('2024-03-05', 30)).toBe(true);
    expect(isWithinDays('2024-04-04', 30)).toBe(true);
    expect(isWithinDays('2024-04-05', 30)).toBe(false);
    expect(isWithinDays('2024-03-04', 30)).toBe(false);
    expect(isWithinDays('2024-03-12', 5, '2024-03-07')).toBe(true);
    expect(isWithinDays('', 30)).toBe(false);
  });

  it.each<[string, string | null]>([
    ['05/03/2024', '2024-03-05'],
    ['5/3/2024', '2024-03-05'],
    [' 29/2/2024 ', '2024-02-29'],
    ['2024-03-05', '2024-03-05'],
    ['29/2/2023', null],
    ['3/15/2024', null],
    ['05/03/24', null],
    ['05-03-2024', null],
    ['', null],
  ])('a typed date %j reads as %j', (text, expected) => {
    expect(parseDisplayDate(text)).toBe(expected);
  });
});
