import { queryOptions } from '@tanstack/react-query';

import { callApi } from '../core/api-client';
import { buildListQuery, type ListQuery, type ListResult } from '../core/list-query';

// Requests and cache keys of the catalog: products, product groups, units of
// measure, warehouses and partners. Other features read their choice lists
// and records through this file only.

/** Choice lists read one server page of at most this many rows. */
export const OPTIONS_PAGE_SIZE = 200;

/** Searches for a product or partner read this many rows at a time. */
export const SEARCH_PAGE_SIZE = 20;

// ---------------------------------------------------------------------------
// Records

export type VatType = 'none' | 'kct' | 'rate';

/** An alternate unit of a product: one of it is `factor` base units. */
export interface ProductUom {
  uomId: number;
  uomName: string;
  /** Decimal text. */
  factor: string;
}

/** A row of GET products. Decimal values are texts. */
export interface ProductRow {
  id: number;
  code: string;
  name: string;
  groupId?: number | null;
  groupName: string | null;
  baseUomId?: number;
  baseUomName: string;
  trackLot: boolean;
  defaultVatType: VatType;
  defaultVatRate: string | null;
  /** Absent or null for roles that may not see purchase prices. */
  defaultPurchasePrice?: string | null;
  /** Absent or null for roles that may not see sale prices. */
  defaultSalePrice?: string | null;
  isActive: boolean;
}

/** One product as GET products/:id returns it. */
export interface Product extends ProductRow {
  origin: string | null;
  packing: string | null;
  groupId: number | null;
  baseUomId: number;
  minStock: string | null;
  uoms: ProductUom[];
}

/** The body of POST products and PATCH products/:id, members in the order sent. */
export interface ProductBody {
  code: string;
  name: string;
  origin: string | null;
  packing: string | null;
  groupId: number | null;
  baseUomId: number;
  trackLot: boolean;
  defaultVatType: VatType;
  defaultVatRate: string | null;
  minStock: string | null;
  /** Left out for roles that may not see purchase prices, so the stored one stays. */
  defaultPurchasePrice?: string | null;
  /** Left out for roles that may not see sale prices, so the stored one stays. */
  defaultSalePrice?: string | null;
  /** Sent only when updating; a new product is always active. */
  isActive?: boolean;
  uoms: { uomId: number; factor: string }[];
}

export interface ProductGroup {
  id: number;
  code: string;
  name: string;
}

export interface ProductGroupBody {
  code: string;
  name: string;
}

export interface Uom {
  id: number;
  name: string;
}

export interface UomBody {
  name: string;
}

export interface Warehouse {
  id: number;
  code: string;
  name: string;
  address: string | null;
  isActive: boolean;
}

export interface WarehouseBody {
  code: string;
  name: string;
  address: string;
  isActive: boolean;
}

export type PartnerType = 'supplier' | 'customer';

export interface Partner {
  id: number;
  code: string;
  name: string;
  isSupplier: boolean;
  isCustomer: boolean;
  taxCode: string | null;
  phone: string | null;
  contactName: string | null;
  email: string | null;
  address: string | null;
  bankAccount: string | null;
  representative: string | null;
  representativeTitle: string | null;
  paymentDays: number | null;
  note: string | null;
  isActive: boolean;
}

export interface PartnerBody {
  code: string;
  name: string;
  isSupplier: boolean;
  isCustomer: boolean;
  taxCode: string;
  address: string;
  contactName: string;
  phone: string;
  email: string;
  bankAccount: string;
  representative: string;
  representativeTitle: string;
  note: string;
  isActive: boolean;
  paymentDays: number | null;
}

// ---------------------------------------------------------------------------
// Cache keys. Every key starts with the resource path, so that a write can
// mark everything read from that resource stale with one prefix.

export const productKeys = {
  all: ['products'] as const,
  /** The list's key before the table adds page, size, sort and search. */
  list: (groupId: number | undefined) => ['products', 'list', groupId ?? ''] as const,
  detail: (id: number | string) => ['products', 'detail', String(id)] as const,
  search: (q: string) => ['products', 'search', q] as const,
};

export const productGroupKeys = {
  all: ['product-groups'] as const,
  list: () => ['product-groups', 'list'] as const,
  options: () => ['product-groups', 'options'] as const,
};

export const uomKeys = {
  all: ['uoms'] as const,
  list: () => ['uoms', 'list'] as const,
  options: () => ['uoms', 'options'] as const,
};

export const warehouseKeys = {
  all: ['warehouses'] as const,
  list: () => ['warehouses', 'list'] as const,
  options: (which: 'active' | 'all') => ['warehouses', 'options', which] as const,
};

export const partnerKeys = {
  all: ['partners'] as const,
  list: (type: PartnerType | undefined) => ['partners', 'list', type ?? ''] as const,
  detail: (id: number | string) => ['partners', 'detail', String(id)] as const,
  options: (type: PartnerType | undefined, which: 'active' | 'all') =>
    ['partners', 'options', type ?? '', which] as const,
  search: (q: string, type: PartnerType | undefined) =>
    ['partners', 'search', type ?? '', q] as const,
};

// ---------------------------------------------------------------------------
// Products

/** One page of the product list, optionally limited to one group. */
export function fetchProducts(
  query: ListQuery,
  groupId: number | undefined,
): Promise<ListResult<ProductRow>> {
  return callApi('GET', 'products', { query: buildListQuery(query, { groupId }) });
}

export function productQuery(id: number | string) {
  return queryOptions({
    queryKey: productKeys.detail(id),
    queryFn: ({ signal }) => callApi<Product>('GET', 'products/:id', { params: { id }, signal }),
  });
}

/** Products whose code or name contains `q`, for the line editors' product pickers. */
export function productSearchQuery(q: string) {
  return queryOptions({
    queryKey: productKeys.search(q),
    queryFn: async ({ signal }) => {
      const page = await callApi<ListResult<ProductRow>>('GET', 'products', {
        query: { q: q.trim() === '' ? undefined : q.trim(), pageSize: SEARCH_PAGE_SIZE },
        signal,
      });
      return page.rows;
    },
  });
}

export function createProduct(body: ProductBody): Promise<Product> {
  return callApi('POST', 'products', { body });
}

export function updateProduct(id: number | string, body: ProductBody): Promise<Product> {
  return callApi('PATCH', 'products/:id', { params: { id }, body });
}

// ---------------------------------------------------------------------------
// Product groups and units

export function fetchProductGroups(query: ListQuery): Promise<ListResult<ProductGroup>> {
  return callApi('GET', 'product-groups', { query: buildListQuery(query, {}) });
}

/** Every group a choice list offers, by name. */
export function productGroupOptionsQuery() {
  return queryOptions({
    queryKey: productGroupKeys.options(),
    queryFn: async ({ signal }) => {
      const page = await callApi<ListResult<ProductGroup>>('GET', 'product-groups', {
        query: { pageSize: OPTIONS_PAGE_SIZE, sort: 'name:asc' },
        signal,
      });
      return page.rows;
    },
  });
}

export function saveProductGroup(id: number | undefined, body: ProductGroupBody) {
  return id === undefined
    ? callApi<ProductGroup>('POST', 'product-groups', { body })
    : callApi<ProductGroup>('PATCH', 'product-groups/:id', { params: { id }, body });
}

export function fetchUoms(query: ListQuery): Promise<ListResult<Uom>> {
  return callApi('GET', 'uoms', { query: buildListQuery(query, {}) });
}

/** Every unit a choice list offers, by name. */
export function uomOptionsQuery() {
  return queryOptions({
    queryKey: uomKeys.options(),
    queryFn: async ({ signal }) => {
      const page = await callApi<ListResult<Uom>>('GET', 'uoms', {
        query: { pageSize: OPTIONS_PAGE_SIZE, sort: 'name:asc' },
        signal,
      });
      return page.rows;
    },
  });
}

export function saveUom(id: number | undefined, body: UomBody) {
  return id === undefined
    ? callApi<Uom>('POST', 'uoms', { body })
    : callApi<Uom>('PATCH', 'uoms/:id', { params: { id }, body });
}

// ---------------------------------------------------------------------------
// Warehouses

export function fetchWarehouses(query: ListQuery): Promise<ListResult<Warehouse>> {
  return callApi('GET', 'warehouses', { query: buildListQuery(query, {}) });
}

/**
 * Warehouse choices. New stock documents offer only warehouses in use; list
 * and report filters offer all of them, in the server's default order.
 */
export function warehouseOptionsQuery(which: 'active' | 'all') {
  return queryOptions({
    queryKey: warehouseKeys.options(which),
    queryFn: async ({ signal }) => {
      const page = await callApi<ListResult<Warehouse>>('GET', 'warehouses', {
        query: {
          pageSize: OPTIONS_PAGE_SIZE,
          isActive: which === 'active' ? 'true' : undefined,
        },
        signal,
      });
      return page.rows;
    },
  });
}

export function saveWarehouse(id: number | undefined, body: WarehouseBody) {
  return id === undefined
    ? callApi<Warehouse>('POST', 'warehouses', { body })
    : callApi<Warehouse>('PATCH', 'warehouses/:id', { params: { id }, body });
}

// ---------------------------------------------------------------------------
// Partners

export function fetchPartners(
  query: ListQuery,
  type: PartnerType | undefined,
): Promise<ListResult<Partner>> {
  return callApi('GET', 'partners', { query: buildListQuery(query, { type }) });
}

export function partnerQuery(id: number | string) {
  return queryOptions({
    queryKey: partnerKeys.detail(id),
    queryFn: ({ signal }) => callApi<Partner>('GET', 'partners/:id', { params: { id }, signal }),
  });
}

/** Partner choices, optionally of one type and only those in use. */
export function partnerOptionsQuery(type: PartnerType | undefined, which: 'active' | 'all') {
  return queryOptions({
    queryKey: partnerKeys.options(type, which),
    queryFn: async ({ signal }) => {
      const page = await callApi<ListResult<Partner>>('GET', 'partners', {
        query: {
          pageSize: OPTIONS_PAGE_SIZE,
          type,
          isActive: which === 'active' ? 'true' : undefined,
        },
        signal,
      });
      return page.rows;
    },
  });
}

/** Partners whose code, name, tax code or phone contains `q`, 20 at a time. */
export function partnerSearchQuery(q: string, type: PartnerType | undefined) {
  return queryOptions({
    queryKey: partnerKeys.search(q, type),
    queryFn: async ({ signal }) => {
      const page = await callApi<ListResult<Partner>>('GET', 'partners', {
        query: { q: q.trim() === '' ? undefined : q.trim(), pageSize: SEARCH_PAGE_SIZE, type },
        signal,
      });
      return page.rows;
    },
  });
}

export function savePartner(id: number | undefined, body: PartnerBody) {
  return id === undefined
    ? callApi<Partner>('POST', 'partners', { body })
    : callApi<Partner>('PATCH', 'partners/:id', { params: { id }, body });
}

/** How choice lists show a record that has a code: "code — name". */
export function codeAndName(record: { code: string; name: string }): string {
  return `${record.code} — ${record.name}`;
}
