import { formatMoney } from './format';

/** List keys as they stand in a screen's address, after the route checked them. */
export interface ListSearch {
  page?: number;
  pageSize?: number;
  sort?: string;
  q?: string;
}

/** The list state a table works with: every key normalised. */
export interface ListQuery {
  page: number;
  pageSize: number;
  sort?: string;
  q?: string;
}

/**
 * A new list state as a table reports it: all four keys are always there, and
 * `sort` or `q` is undefined when it is absent, so that merging the change
 * into the address removes the old value.
 */
export interface ListQueryChange {
  page: number;
  pageSize: number;
  sort: string | undefined;
  q: string | undefined;
}

/** A list answer of the server: one page of rows and the count of all of them. */
export interface ListResult<Row> {
  rows: Row[];
  total: number;
}

/**
 * Called by a list screen with the keys to change in its address; a key set to
 * undefined is removed. The route merges the change into the current values.
 */
export type SearchChange<S> = (change: { [K in keyof S]?: S[K] | undefined }) => void;

export const DEFAULT_PAGE_SIZE = 50;
export const MAX_PAGE_SIZE = 200;
/** The choices of the page size selector. */
export const PAGE_SIZES: readonly number[] = [20, 50, 100, 200];

// ---------------------------------------------------------------------------
// Sort text

export type SortDirection = 'asc' | 'desc';

/** One key of a sort order. */
export interface SortItem {
  field: string;
  desc: boolean;
}

export type SortParse = { ok: true; items: SortItem[] } | { ok: false; message: string };

const FIELD_NAME = /^[A-Za-z][A-Za-z0-9]*$/;

/**
 * Reads a sort text ("name", "orderDate:desc,number:asc") into its keys. A
 * key without a direction sorts ascending. An empty or absent text is no sort.
 */
export function parseSort(text: string | null | undefined): SortParse {
  if (text === undefined || text === null || text === '') return { ok: true, items: [] };
  const items: SortItem[] = [];
  for (const item of text.split(',')) {
    const [field = '', direction, ...rest] = item.split(':');
    if (!FIELD_NAME.test(field) || rest.length > 0) {
      return { ok: false, message: `Sắp xếp không hợp lệ: ${item}` };
    }
    if (direction !== undefined && direction !== 'asc' && direction !== 'desc') {
      return { ok: false, message: `Chiều sắp xếp không hợp lệ: ${direction}` };
    }
    items.push({ field, desc: direction === 'desc' });
  }
  return { ok: true, items };
}

/** Writes sort keys as a sort text, always with a direction; no keys give undefined. */
export function formatSort(items: readonly SortItem[]): string | undefined {
  if (items.length === 0) return undefined;
  return items.map(({ field, desc }) => `${field}:${desc ? 'desc' : 'asc'}`).join(',');
}

/** The sort keys of a sort text, or none when the text does not parse. */
export function sortItems(text: string | null | undefined): SortItem[] {
  const parsed = parseSort(text);
  return parsed.ok ? parsed.items : [];
}

/**
 * The direction a column sorts in first: ascending when the value it shows in
 * the first row on screen is text, descending otherwise (numbers, booleans,
 * or no rows at all), so that the first click puts the largest figures on top.
 */
export function firstSortDirection(sample: unknown): SortDirection {
  return typeof sample === 'string' ? 'asc' : 'desc';
}

/**
 * The sort order after a click on a column's header. Each column cycles
 * through its first direction, the opposite one and unsorted.
 *
 * A plain click on the only or last key moves that key one step on; on any
 * other column it makes that column the only key, in its first direction
 * when it was unsorted, else one step on (ascending where the step would be
 * unsorted). A click with Shift adds an unsorted column as a further key in
 * its first direction, or moves an existing key one step on where it stands.
 */
export function nextSort(
  items: readonly SortItem[],
  field: string,
  first: SortDirection,
  additive: boolean,
): SortItem[] {
  const firstDesc = first === 'desc';
  const index = items.findIndex((item) => item.field === field);
  const current = items[index];
  // One step of the cycle from the current direction; undefined is unsorted.
  const stepped: SortItem | undefined =
    current?.desc === firstDesc ? { field, desc: !firstDesc } : undefined;

  if (additive || (current && index === items.length - 1)) {
    if (!current) return [...items, { field, desc: firstDesc }];
    return stepped
      ? items.map((item, i) => (i === index ? stepped : item))
      : items.filter((_, i) => i !== index);
  }
  if (!current) return [{ field, desc: firstDesc }];
  return [stepped ?? { field, desc: false }];
}

// ---------------------------------------------------------------------------
// Normalising and building requests

function positiveInteger(value: unknown): number | undefined {
  let number: number;
  if (typeof value === 'number') number = value;
  else if (typeof value === 'string' && /^\s*\d+\s*$/.test(value)) number = Number(value);
  else return undefined;
  return Number.isSafeInteger(number) && number >= 1 ? number : undefined;
}

function trimmedText(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const text = value.trim();
  return text === '' ? undefined : text;
}

/**
 * The list state from a screen's search values, whatever the address held: a
 * page below 1, a page size outside 1–200 or a sort text that does not parse
 * never reaches the server; their defaults are used instead.
 */
export function normalizeListQuery(
  search: Readonly<Record<string, unknown>> | ListSearch,
): ListQuery {
  const values = search as Readonly<Record<string, unknown>>;
  const page = positiveInteger(values['page']) ?? 1;
  const size = positiveInteger(values['pageSize']);
  const pageSize = size !== undefined && size <= MAX_PAGE_SIZE ? size : DEFAULT_PAGE_SIZE;
  const sort =
    typeof values['sort'] === 'string' ? formatSort(sortItems(values['sort'])) : undefined;
  const q = trimmedText(values['q']);
  return {
    page,
    pageSize,
    ...(sort !== undefined ? { sort } : {}),
    ...(q !== undefined ? { q } : {}),
  };
}

/** The table's report of a new list state, with every key present. */
export function toListQueryChange(query: ListQuery): ListQueryChange {
  return { page: query.page, pageSize: query.pageSize, sort: query.sort, q: query.q };
}

/** A screen filter value; undefined, null and the empty text count as absent. */
export type FilterValue = string | number | boolean | null | undefined;

function addFilters(
  target: Record<string, string>,
  filters: Readonly<Record<string, FilterValue>> | undefined,
): void {
  for (const [name, value] of Object.entries(filters ?? {})) {
    if (value === undefined || value === null || value === '') continue;
    target[name] = String(value);
  }
}

/**
 * The request query of one page: `page` and `pageSize` as text, `sort` and
 * `q` when present, then every present filter of the screen.
 */
export function buildListQuery(
  query: ListQuery,
  filters?: Readonly<Record<string, FilterValue>>,
): Record<string, string> {
  const result: Record<string, string> = {
    page: String(query.page),
    pageSize: String(query.pageSize),
  };
  if (query.sort !== undefined) result['sort'] = query.sort;
  if (query.q !== undefined) result['q'] = query.q;
  addFilters(result, filters);
  return result;
}

/**
 * The request query of an export of the whole list: `sort` and `q` when
 * present, every present filter, and `all` = "true" in place of the paging
 * keys. The sort and search text are normalised as the table does, so an
 * export sees the same selection as the list on screen.
 */
export function buildExportQuery(
  search: ListSearch | ListQuery,
  filters?: Readonly<Record<string, FilterValue>>,
): Record<string, string> {
  const { sort, q } = normalizeListQuery(search);
  const result: Record<string, string> = {};
  if (sort !== undefined) result['sort'] = sort;
  if (q !== undefined) result['q'] = q;
  addFilters(result, filters);
  result['all'] = 'true';
  return result;
}

// ---------------------------------------------------------------------------
// Paging

/** The number of pages: at least 1, else total ÷ page size rounded up. */
export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize));
}

/** The row numbers, counted from 1, of the first and last row of a page. */
export function rowRange(page: number, pageSize: number, total: number): [number, number] {
  if (total <= 0) return [0, 0];
  return [(page - 1) * pageSize + 1, Math.min(page * pageSize, total)];
}

/** The footer text of a list page: "51–100 / 1.234". */
export function rangeText(page: number, pageSize: number, total: number): string {
  const [first, last] = rowRange(page, pageSize, total);
  return `${first}–${last} / ${formatMoney(total)}`;
}
