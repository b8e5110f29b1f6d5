import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { parseSearch } from './search-params';
import {
  auditLogSearch,
  grossProfitSearch,
  groupListSearch,
  listSearch,
  movementSummarySearch,
  orderListSearch,
  orderTrackingSearch,
  partnerListSearch,
  purchaseOrderIdSearch,
  recordId,
  redirectSearch,
  stockCardSearch,
  stockDocumentListSearch,
  stockOnHandSearch,
  type RawSearch,
} from './search-schemas';

// The checks see what the address holds, so every case is written as the
// query text of an address.
const q = (text: string): RawSearch => parseSearch(text);

beforeEach(() => {
  // 15 March 2025, late in the evening local time.
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2025, 2, 15, 23, 30));
});

afterEach(() => {
  vi.useRealTimers();
});

const MONTH = { from: '2025-03-01', to: '2025-03-15' };

type Check = (raw: RawSearch) => object;

describe('search-parameter sets', () => {
  // prettier-ignore
  const cases: [string, Check, string, object][] = [
    // Plain lists: the list keys stay or go together.
    ['list keys are read', listSearch, 'page=2&pageSize=20&sort=code:asc&q=abc', { page: 2, pageSize: 20, sort: 'code:asc', q: 'abc' }],
    ['a search text is trimmed, blank means none', listSearch, 'q=%20%20&page=3', { page: 3 }],
    ['a search text of digits stays text', listSearch, 'q=123', { q: '123' }],
    ['page 0 drops every list key', listSearch, 'page=0&q=abc&sort=name', {}],
    ['a page size over 200 drops every list key', listSearch, 'pageSize=201&q=abc', {}],
    ['a fractional page drops every list key', listSearch, 'page=1.5&q=abc', {}],
    ['a repeated key is no valid value', listSearch, 'page=1&page=2&q=abc', {}],
    ['leading zeros still make a number', listSearch, 'page=007', { page: 7 }],

    // Product list (groupId) and partner list (type).
    ['groupId is kept with valid list keys', groupListSearch, 'groupId=4&page=2', { groupId: 4, page: 2 }],
    ['an invalid groupId alone is dropped', groupListSearch, 'groupId=x&page=2', { page: 2 }],
    ['an invalid list key also drops groupId', groupListSearch, 'groupId=3&page=0', {}],
    ['a partner type is kept', partnerListSearch, 'type=customer&q=an', { type: 'customer', q: 'an' }],
    ['an unknown partner type is dropped', partnerListSearch, 'type=both&q=an', { q: 'an' }],

    // Order and stock document lists: one bad key drops them all.
    ['order list filters are read', orderListSearch, 'status=da_xac_nhan&partnerId=5&from=2025-01-01&to=x&page=2', { status: 'da_xac_nhan', partnerId: 5, from: '2025-01-01', to: 'x', page: 2 }],
    ['an unknown order status drops every key', orderListSearch, 'status=open&partnerId=5&q=abc', {}],
    ['a partner id of 0 drops every key', orderListSearch, 'partnerId=0&q=abc', {}],
    ['receipts: a page size of 500 drops the search text too', stockDocumentListSearch, 'pageSize=500&q=abc', {}],
    ['stock document filters are read', stockDocumentListSearch, 'reason=ton_dau_ky&warehouseId=2&missingOrder=true&missingPrice=false', { reason: 'ton_dau_ky', warehouseId: 2, missingOrder: 'true', missingPrice: 'false' }],
    ['a flag other than true or false drops every key', stockDocumentListSearch, 'missingPrice=yes&reason=khac', {}],
    ['an unknown reason drops every key', stockDocumentListSearch, 'reason=tra_hang&q=a', {}],

    // New receipt from a purchase order.
    ['an order id is kept', purchaseOrderIdSearch, 'purchaseOrderId=12', { purchaseOrderId: 12 }],
    ['an invalid order id is dropped', purchaseOrderIdSearch, 'purchaseOrderId=-1', {}],

    // Stock on hand.
    ['stock on hand opens by lot, sorted by product code', stockOnHandSearch, '', { byLot: 'true', sort: 'productCode:asc' }],
    ['byLot=x shows lots, sorted by product code', stockOnHandSearch, 'byLot=x&warehouseId=2', { byLot: 'true', sort: 'productCode:asc', warehouseId: 2 }],
    ['byLot=false and the filters are kept', stockOnHandSearch, 'byLot=false&warehouseId=2&groupId=3&sort=qty:desc', { byLot: 'false', sort: 'qty:desc', warehouseId: 2, groupId: 3 }],
    ['an invalid id drops both filters and lot totals', stockOnHandSearch, 'byLot=false&warehouseId=x&groupId=3&page=2&sort=qty:desc', { byLot: 'true', page: 2, sort: 'qty:desc' }],
    ['an invalid list key falls back to the default sort', stockOnHandSearch, 'page=0&sort=qty:desc&groupId=3', { byLot: 'true', sort: 'productCode:asc' }],

    // Stock card.
    ['the stock card opens on the current month', stockCardSearch, '', MONTH],
    ['stock card dates are passed on unchecked', stockCardSearch, 'productId=9&from=2025-02-30&to=abc', { productId: 9, from: '2025-02-30', to: 'abc' }],
    ['an invalid product id leaves only the default period', stockCardSearch, 'productId=x&warehouseId=2&from=2025-01-01', MONTH],

    // Movement summary and gross profit: each key by itself.
    ['an impossible from date takes its default, other keys stay', movementSummarySearch, 'from=2024-02-30&to=2024-03-31&warehouseId=2&groupId=x', { from: '2025-03-01', to: '2024-03-31', warehouseId: 2 }],
    ['29 February exists in a leap year', movementSummarySearch, 'from=2024-02-29', { from: '2024-02-29', to: '2025-03-15' }],
    ['gross profit defaults', grossProfitSearch, '', { ...MONTH, groupBy: 'customer' }],
    ['an unknown grouping takes the default, dates stay', grossProfitSearch, 'groupBy=month&from=2025-01-01&to=2025-01-31', { from: '2025-01-01', to: '2025-01-31', groupBy: 'customer' }],
    ['a valid grouping is kept', grossProfitSearch, 'groupBy=order&to=2025-3-1', { from: '2025-03-01', to: '2025-03-15', groupBy: 'order' }],

    // Order tracking.
    ['order tracking defaults', orderTrackingSearch, '', { kind: 'purchase', status: 'da_xac_nhan' }],
    ['every status is kept, and all', orderTrackingSearch, 'kind=sales&status=all&partnerId=4&from=2025-01-01', { kind: 'sales', status: 'all', partnerId: 4, from: '2025-01-01' }],
    ['invalid values fall back or go, each by itself', orderTrackingSearch, 'kind=x&status=done&partnerId=a&from=2025-13-01&to=2025-01-31', { kind: 'purchase', status: 'da_xac_nhan', to: '2025-01-31' }],

    // Audit log.
    ['an unknown entity goes, the user stays', auditLogSearch, 'entity=foo&userId=3', { userId: 3 }],
    ['audit filters are kept each when valid', auditLogSearch, 'entity=stock_document&action=attach_order&from=2025-01-01&to=2025-02-30', { entity: 'stock_document', action: 'attach_order', from: '2025-01-01' }],
    ['an invalid list key keeps the filters', auditLogSearch, 'pageSize=0&q=x&action=delete', { action: 'delete' }],

    // Sign-in.
    ['redirect is kept as text', redirectSearch, 'redirect=%2Fkho%2Fton-kho%3FbyLot%3Dfalse', { redirect: '/kho/ton-kho?byLot=false' }],
    ['a repeated redirect is dropped', redirectSearch, 'redirect=%2Fa&redirect=%2Fb', {}],
  ];

  it.each(cases)('%s', (_name, check, query, expected) => {
    expect(check(q(query))).toStrictEqual(expected);
  });

  it('accepts the numbers the program itself puts into a search', () => {
    expect(groupListSearch({ page: 2, groupId: 4 })).toStrictEqual({ page: 2, groupId: 4 });
    expect(listSearch({ page: 2.5 })).toStrictEqual({});
  });

  it('reads the clock when the address is checked, not once', () => {
    vi.setSystemTime(new Date(2025, 3, 1, 0, 5));
    expect(stockCardSearch({})).toStrictEqual({ from: '2025-04-01', to: '2025-04-01' });
  });
});

describe('record ids', () => {
  it.each([
    ['12', 12],
    ['007', 7],
    ['0', undefined],
    ['-3', undefined],
    ['1e3', undefined],
    ['moi', undefined],
    ['99999999999999999999', undefined],
  ])('%s reads as %s', (segment, id) => {
    expect(recordId(segment)).toBe(id);
  });
});
