// The search-parameter sets of the routes. Each set is checked when an address
// is entered, and each says what becomes of values that fail their rule:
// some drop every key at once, so that a list never opens half-filtered by a
// mangled link; others judge each key by itself and put back its default.
//
// The checks take the raw values as the address gives them: texts, or lists of
// texts when a key is repeated (a list is never a valid value). Values placed
// by the program's own navigation may already be numbers; both count alike.
import { firstOfMonth, isIsoDate, today } from '../core/format';

export type RawSearch = Readonly<Record<string, unknown>>;

/**
 * What reading one value gives: the value, undefined when the key is absent,
 * or INVALID (null) when it is present and fails its rule.
 */
const INVALID = null;
type Read<T> = T | undefined | typeof INVALID;

const MAX_PAGE_SIZE = 200;

// Codes owned by the screens that show them; the address accepts nothing else.
export const ORDER_STATUS_CODES = ['nhap', 'da_xac_nhan', 'hoan_thanh', 'huy'] as const;
export const STOCK_REASON_CODES = ['mua_hang', 'ton_dau_ky', 'khac', 'ban_hang'] as const;
export const AUDIT_ENTITY_CODES = [
  'product',
  'product_group',
  'uom',
  'warehouse',
  'partner',
  'user',
  'purchase_order',
  'sales_order',
  'stock_document',
  'company',
] as const;
export const AUDIT_ACTION_CODES = [
  'create',
  'update',
  'delete',
  'confirm',
  'complete',
  'reopen',
  'cancel',
  'attach_order',
  'reset_password',
  'update_logo',
  'delete_logo',
  'attachment_add',
  'attachment_delete',
  'contract_terms',
] as const;
export const PARTNER_TYPES = ['supplier', 'customer'] as const;
export const GROSS_PROFIT_GROUPINGS = ['customer', 'product', 'document', 'order'] as const;
export const ORDER_KINDS = ['purchase', 'sales'] as const;
const FLAGS = ['true', 'false'] as const;

export type OrderStatus = (typeof ORDER_STATUS_CODES)[number];
export type StockReason = (typeof STOCK_REASON_CODES)[number];
export type AuditEntity = (typeof AUDIT_ENTITY_CODES)[number];
export type AuditAction = (typeof AUDIT_ACTION_CODES)[number];
export type PartnerType = (typeof PARTNER_TYPES)[number];
export type GrossProfitGrouping = (typeof GROSS_PROFIT_GROUPINGS)[number];
export type OrderKind = (typeof ORDER_KINDS)[number];
export type Flag = (typeof FLAGS)[number];

// ---- Single values ------------------------------------------------------

const DIGITS = /^\d+$/;

/** An integer from a number or a text of digits ("007" counts as 7). */
function integerOf(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isSafeInteger(value) ? value : undefined;
  if (typeof value !== 'string' || !DIGITS.test(value)) return undefined;
  const number = Number(value);
  return Number.isSafeInteger(number) ? number : undefined;
}

function integerIn(value: unknown, min: number, max: number): Read<number> {
  if (value === undefined) return undefined;
  const number = integerOf(value);
  return number !== undefined && number >= min && number <= max ? number : INVALID;
}

/** A record id: a positive integer. */
const readId = (value: unknown): Read<number> => integerIn(value, 1, Number.MAX_SAFE_INTEGER);

function readText(value: unknown): Read<string> {
  if (value === undefined) return undefined;
  return typeof value === 'string' ? value : INVALID;
}

/** A text whose empty value means the key is absent. */
function readNonEmptyText(value: unknown): Read<string> {
  const text = readText(value);
  return text === '' ? undefined : text;
}

function readDate(value: unknown): Read<string> {
  const text = readText(value);
  if (text === undefined || text === INVALID) return text;
  return isIsoDate(text) ? text : INVALID;
}

function readCode<C extends string>(codes: readonly C[], value: unknown): Read<C> {
  if (value === undefined) return undefined;
  return typeof value === 'string' && (codes as readonly string[]).includes(value)
    ? (value as C)
    : INVALID;
}

/** Drops the keys whose value is absent, so that no key stands with undefined. */
function present<T extends Record<string, unknown>>(
  values: T,
): { [K in keyof T]?: Exclude<T[K], undefined | typeof INVALID> } {
  const result: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(values)) {
    if (value !== undefined && value !== INVALID) result[key] = value;
  }
  return result as { [K in keyof T]?: Exclude<T[K], undefined | typeof INVALID> };
}

const anyInvalid = (values: Record<string, unknown>) =>
  Object.values(values).some((value) => value === INVALID);

// ---- Sets ---------------------------------------------------------------

export interface RedirectSearch {
  redirect?: string;
}

/** `/login`: where to go once signed in. */
export function redirectSearch(raw: RawSearch): RedirectSearch {
  return present({ redirect: readText(raw['redirect']) });
}

export interface ListKeys {
  page?: number;
  pageSize?: number;
  sort?: string;
  q?: string;
}

function readListKeys(raw: RawSearch): ListKeys | typeof INVALID {
  const q = readText(raw['q']);
  const keys = {
    page: integerIn(raw['page'], 1, Number.MAX_SAFE_INTEGER),
    pageSize: integerIn(raw['pageSize'], 1, MAX_PAGE_SIZE),
    sort: readNonEmptyText(raw['sort']),
    q: typeof q === 'string' ? q.trim() || undefined : q,
  };
  return anyInvalid(keys) ? INVALID : present(keys);
}

const listKeysOrNone = (raw: RawSearch): ListKeys => {
  const keys = readListKeys(raw);
  return keys === INVALID ? {} : keys;
};

/** A plain list: any invalid list key drops all of them. */
export function listSearch(raw: RawSearch): ListKeys {
  return listKeysOrNone(raw);
}

export interface GroupListSearch extends ListKeys {
  groupId?: number;
}

/**
 * The product list. Whenever any key fails, `groupId` goes, and the list keys
 * stay or go together as for a plain list.
 */
export function groupListSearch(raw: RawSearch): GroupListSearch {
  const groupId = readId(raw['groupId']);
  const list = readListKeys(raw);
  if (list === INVALID || groupId === INVALID) return listKeysOrNone(raw);
  return { ...list, ...present({ groupId }) };
}

export interface PartnerListSearch extends ListKeys {
  type?: PartnerType;
}

/** The partner list, with `type` treated as `groupId` is on the product list. */
export function partnerListSearch(raw: RawSearch): PartnerListSearch {
  const type = readCode(PARTNER_TYPES, raw['type']);
  const list = readListKeys(raw);
  if (list === INVALID || type === INVALID) return listKeysOrNone(raw);
  return { ...list, ...present({ type }) };
}

export interface OrderListSearch extends ListKeys {
  status?: OrderStatus;
  partnerId?: number;
  from?: string;
  to?: string;
}

/** Sales and purchase order lists: any invalid key drops every key. */
export function orderListSearch(raw: RawSearch): OrderListSearch {
  const list = readListKeys(raw);
  const filters = {
    status: readCode(ORDER_STATUS_CODES, raw['status']),
    partnerId: readId(raw['partnerId']),
    from: readNonEmptyText(raw['from']),
    to: readNonEmptyText(raw['to']),
  };
  if (list === INVALID || anyInvalid(filters)) return {};
  return { ...list, ...present(filters) };
}

export interface StockDocumentListSearch extends ListKeys {
  reason?: StockReason;
  warehouseId?: number;
  missingOrder?: Flag;
  missingPrice?: Flag;
  from?: string;
  to?: string;
}

/** Receipt, issue and transfer lists: any invalid key drops every key. */
export function stockDocumentListSearch(raw: RawSearch): StockDocumentListSearch {
  const list = readListKeys(raw);
  const filters = {
    reason: readCode(STOCK_REASON_CODES, raw['reason']),
    warehouseId: readId(raw['warehouseId']),
    missingOrder: readCode(FLAGS, raw['missingOrder']),
    missingPrice: readCode(FLAGS, raw['missingPrice']),
    from: readNonEmptyText(raw['from']),
    to: readNonEmptyText(raw['to']),
  };
  if (list === INVALID || anyInvalid(filters)) return {};
  return { ...list, ...present(filters) };
}

export interface PurchaseOrderIdSearch {
  purchaseOrderId?: number;
}

/** A new receipt made from a purchase order; an invalid id is dropped. */
export function purchaseOrderIdSearch(raw: RawSearch): PurchaseOrderIdSearch {
  return present({ purchaseOrderId: readId(raw['purchaseOrderId']) });
}

export interface SalesOrderIdSearch {
  salesOrderId?: number;
}

/** A new issue made from a sales order; an invalid id is dropped. */
export function salesOrderIdSearch(raw: RawSearch): SalesOrderIdSearch {
  return present({ salesOrderId: readId(raw['salesOrderId']) });
}

export const STOCK_ON_HAND_SORT = 'productCode:asc';

export interface StockOnHandSearch extends ListKeys {
  sort: string;
  warehouseId?: number;
  groupId?: number;
  byLot: Flag;
}

/**
 * Stock on hand. A wrong `byLot` alone only turns lot detail back on; any
 * other wrong key also drops both filters, and the list keys stay or go
 * together as for a plain list.
 */
export function stockOnHandSearch(raw: RawSearch): StockOnHandSearch {
  const byLot = readCode(FLAGS, raw['byLot']);
  const list = readListKeys(raw);
  const filters = { warehouseId: readId(raw['warehouseId']), groupId: readId(raw['groupId']) };
  if (list === INVALID || anyInvalid(filters)) {
    const kept = listKeysOrNone(raw);
    return { ...kept, sort: kept.sort ?? STOCK_ON_HAND_SORT, byLot: 'true' };
  }
  return {
    ...list,
    sort: list.sort ?? STOCK_ON_HAND_SORT,
    ...present(filters),
    byLot: byLot === 'false' ? 'false' : 'true',
  };
}

export interface PeriodSearch {
  from: string;
  to: string;
}

/**
 * The period reports open with: the first of the current month up to today,
 * as local dates at the moment the address is checked.
 */
function defaultPeriod(): PeriodSearch {
  return { from: firstOfMonth(), to: today() };
}

export interface StockCardSearch extends PeriodSearch {
  productId?: number;
  warehouseId?: number;
}

/**
 * The stock card. Its dates are passed on as they stand, not checked; any
 * other invalid key leaves only the default period.
 */
export function stockCardSearch(raw: RawSearch): StockCardSearch {
  const period = defaultPeriod();
  const keys = {
    productId: readId(raw['productId']),
    warehouseId: readId(raw['warehouseId']),
    from: readNonEmptyText(raw['from']),
    to: readNonEmptyText(raw['to']),
  };
  if (anyInvalid(keys)) return period;
  return { ...period, ...present(keys) };
}

/** A valid date, or the default in place of a missing or invalid one. */
function dateOr(value: unknown, fallback: string): string {
  const date = readDate(value);
  return date === undefined || date === INVALID ? fallback : date;
}

export interface MovementSummarySearch extends PeriodSearch {
  warehouseId?: number;
  groupId?: number;
}

/** The movement summary: each key judged by itself. */
export function movementSummarySearch(raw: RawSearch): MovementSummarySearch {
  const period = defaultPeriod();
  return {
    from: dateOr(raw['from'], period.from),
    to: dateOr(raw['to'], period.to),
    ...present({ warehouseId: readId(raw['warehouseId']), groupId: readId(raw['groupId']) }),
  };
}

export interface GrossProfitSearch extends PeriodSearch {
  groupBy: GrossProfitGrouping;
}

/** Gross profit: each key judged by itself, an invalid one takes its default. */
export function grossProfitSearch(raw: RawSearch): GrossProfitSearch {
  const period = defaultPeriod();
  const groupBy = readCode(GROSS_PROFIT_GROUPINGS, raw['groupBy']);
  return {
    from: dateOr(raw['from'], period.from),
    to: dateOr(raw['to'], period.to),
    groupBy: groupBy === undefined || groupBy === INVALID ? 'customer' : groupBy,
  };
}

export interface OrderTrackingSearch {
  kind: OrderKind;
  status: OrderStatus | 'all';
  partnerId?: number;
  from?: string;
  to?: string;
}

/** Order tracking: each key by itself; kind and status fall back to their defaults. */
export function orderTrackingSearch(raw: RawSearch): OrderTrackingSearch {
  const kind = readCode(ORDER_KINDS, raw['kind']);
  const status = readCode([...ORDER_STATUS_CODES, 'all'], raw['status']);
  return {
    kind: kind === undefined || kind === INVALID ? 'purchase' : kind,
    status: status === undefined || status === INVALID ? 'da_xac_nhan' : status,
    ...present({
      partnerId: readId(raw['partnerId']),
      from: readDate(raw['from']),
      to: readDate(raw['to']),
    }),
  };
}

export interface AuditLogSearch extends ListKeys {
  userId?: number;
  entity?: AuditEntity;
  action?: AuditAction;
  from?: string;
  to?: string;
}

/** The audit log: list keys as for a plain list, every filter kept when valid by itself. */
export function auditLogSearch(raw: RawSearch): AuditLogSearch {
  return {
    ...listKeysOrNone(raw),
    ...present({
      userId: readId(raw['userId']),
      entity: readCode(AUDIT_ENTITY_CODES, raw['entity']),
      action: readCode(AUDIT_ACTION_CODES, raw['action']),
      from: readDate(raw['from']),
      to: readDate(raw['to']),
    }),
  };
}

/** A record id from an address segment: a positive integer, or undefined. */
export function recordId(segment: string): number | undefined {
  const id = readId(segment);
  return id === INVALID ? undefined : id;
}
