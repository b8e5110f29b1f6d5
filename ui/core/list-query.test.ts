import { describe, expect, it } from 'vitest';

import {
  buildExportQuery,
  buildListQuery,
  firstSortDirection,
  formatSort,
  nextSort,
  normalizeListQuery,
  pageCount,
  parseSort,
  rangeText,
  sortItems,
  type SortParse,
} from './list-query';

describe('sort text', () => {
  it.each<[string | undefined, SortParse]>([
    [undefined, { ok: true, items: [] }],
    ['', { ok: true, items: [] }],
    ['name', { ok: true, items: [{ field: 'name', desc: false }] }],
    [
      'orderDate:desc,number:asc',
      {
        ok: true,
        items: [
          { field: 'orderDate', desc: true },
          { field: 'number', desc: false },
        ],
      },
    ],
    ['a:asc,', { ok: false, message: 'Sắp xếp không hợp lệ: ' }],
    ['9x:asc', { ok: false, message: 'Sắp xếp không hợp lệ: 9x:asc' }],
    ['a_b', { ok: false, message: 'Sắp xếp không hợp lệ: a_b' }],
    ['name:asc:x', { ok: false, message: 'Sắp xếp không hợp lệ: name:asc:x' }],
    ['name:up', { ok: false, message: 'Chiều sắp xếp không hợp lệ: up' }],
    ['name:', { ok: false, message: 'Chiều sắp xếp không hợp lệ: ' }],
    ['name:ASC', { ok: false, message: 'Chiều sắp xếp không hợp lệ: ASC' }],
  ])('parseSort(%j)', (text, expected) => {
    expect(parseSort(text)).toEqual(expected);
  });

  it('writes every key with its direction, and no keys as absent', () => {
    expect(formatSort(sortItems('code,name:desc'))).toBe('code:asc,name:desc');
    expect(formatSort([])).toBeUndefined();
  });
});

describe('normalizeListQuery', () => {
  it.each<[Record<string, unknown>, object]>([
    [{}, { page: 1, pageSize: 50 }],
    [
      { page: 3, pageSize: 20, sort: 'name', q: '  bút bi ' },
      { page: 3, pageSize: 20, sort: 'name:asc', q: 'bút bi' },
    ],
    [
      { page: '2', pageSize: '200' },
      { page: 2, pageSize: 200 },
    ],
    [
      { page: 0, pageSize: 0 },
      { page: 1, pageSize: 50 },
    ],
    [
      { page: -1, pageSize: 201 },
      { page: 1, pageSize: 50 },
    ],
    [
      { page: 2.5, pageSize: '1e2' },
      { page: 1, pageSize: 50 },
    ],
    [
      { page: 'x', pageSize: Number.NaN },
      { page: 1, pageSize: 50 },
    ],
    [{ page: ['2', '3'] }, { page: 1, pageSize: 50 }],
    [{ sort: 'name:up' }, { page: 1, pageSize: 50 }],
    [{ sort: 'a:asc,' }, { page: 1, pageSize: 50 }],
    [
      { sort: 42, q: 7 },
      { page: 1, pageSize: 50 },
    ],
    [{ q: '   ' }, { page: 1, pageSize: 50 }],
  ])('%j gives %j', (search, expected) => {
    expect(normalizeListQuery(search)).toEqual(expected);
  });
});

describe('request queries', () => {
  const filters = {
    groupId: 4,
    type: 'supplier',
    active: false,
    from: '',
    to: null,
    kind: undefined,
  };

  it('asks for one page with the list keys first, then the present filters', () => {
    const query = buildListQuery({ page: 2, pageSize: 20, sort: 'code:asc', q: 'cà phê' }, filters);
    expect(Object.entries(query)).toEqual([
      ['page', '2'],
      ['pageSize', '20'],
      ['sort', 'code:asc'],
      ['q', 'cà phê'],
      ['groupId', '4'],
      ['type', 'supplier'],
      ['active', 'false'],
    ]);
    expect(buildListQuery({ page: 1, pageSize: 50 })).toEqual({ page: '1', pageSize: '50' });
  });

  it('asks for every row of an export, with the same order and search as the list', () => {
    expect(
      buildExportQuery({ page: 3, pageSize: 20, sort: 'name', q: ' cà phê ' }, filters),
    ).toEqual({
      sort: 'name:asc',
      q: 'cà phê',
      groupId: '4',
      type: 'supplier',
      active: 'false',
      all: 'true',
    });
    expect(buildExportQuery({ sort: 'name:up' })).toEqual({ all: 'true' });
  });
});

describe('sort clicks', () => {
  const keys = (text: string) => sortItems(text);
  const click = (current: string, field: string, first: 'asc' | 'desc', shift = false) =>
    formatSort(nextSort(keys(current), field, first, shift));

  it.each<[string, string, 'asc' | 'desc', boolean, string | undefined]>([
    // One column through its cycle, text first ascending…
    ['', 'name', 'asc', false, 'name:asc'],
    ['name:asc', 'name', 'asc', false, 'name:desc'],
    ['name:desc', 'name', 'asc', false, undefined],
    // …and numbers first descending.
    ['', 'qty', 'desc', false, 'qty:desc'],
    ['qty:desc', 'qty', 'desc', false, 'qty:asc'],
    ['qty:asc', 'qty', 'desc', false, undefined],
    // A plain click on the last key steps it and keeps the others.
    ['name:asc,qty:desc', 'qty', 'desc', false, 'name:asc,qty:asc'],
    ['name:asc,qty:asc', 'qty', 'desc', false, 'name:asc'],
    // A plain click on another column makes it the only key.
    ['name:asc', 'qty', 'desc', false, 'qty:desc'],
    ['name:asc,qty:desc', 'name', 'asc', false, 'name:desc'],
    // Where its next step would be unsorted, it sorts ascending instead.
    ['name:desc,qty:desc', 'name', 'asc', false, 'name:asc'],
    ['qty:asc,name:asc', 'qty', 'desc', false, 'qty:asc'],
    // Shift adds a column or steps it where it stands.
    ['name:asc', 'qty', 'desc', true, 'name:asc,qty:desc'],
    ['qty:desc,name:asc', 'qty', 'desc', true, 'qty:asc,name:asc'],
    ['qty:asc,name:asc', 'qty', 'desc', true, 'name:asc'],
    ['name:desc', 'name', 'asc', true, undefined],
  ])('%j, click on %s (first %s, shift %s) gives %j', (current, field, first, shift, expected) => {
    expect(click(current, field, first, shift)).toBe(expected);
  });

  it.each<[unknown, 'asc' | 'desc']>([
    ['Bút bi', 'asc'],
    ['12.5', 'asc'],
    [12.5, 'desc'],
    [true, 'desc'],
    [null, 'desc'],
    [undefined, 'desc'],
  ])('a column showing %j sorts %s first', (sample, expected) => {
    expect(firstSortDirection(sample)).toBe(expected);
  });
});

describe('paging', () => {
  it.each<[number, number, number, number, string]>([
    [2, 50, 1234, 25, '51–100 / 1.234'],
    [1, 50, 0, 1, '0–0 / 0'],
    [1, 20, 20, 1, '1–20 / 20'],
    [2, 20, 21, 2, '21–21 / 21'],
    [25, 50, 1234, 25, '1201–1234 / 1.234'],
  ])('page %i of %i rows, %i in all: %i pages, %j', (page, size, total, pages, text) => {
    expect(pageCount(total, size)).toBe(pages);
    expect(rangeText(page, size, total)).toBe(text);
  });
});
