import { describe, expect, it } from 'vitest';

import policy from '../../policy/permissions.json';
import {
  ROLES,
  roleCan,
  roleCanSeePrice,
  roleLabel,
  type Action,
  type PriceKind,
  type Resource,
} from './permissions';

const CODES = ['admin', 'quan_ly', 'mua_hang', 'ban_hang', 'thu_kho'] as const;
const RESOURCES = Object.keys(policy.resources) as Resource[];
const KINDS = Object.keys(policy.priceKinds) as PriceKind[];
const ACTIONS: Action[] = ['read', 'write'];

describe('roles', () => {
  it('are the five codes with their labels, in order', () => {
    expect(ROLES).toEqual([
      { code: 'admin', label: 'Quản trị' },
      { code: 'quan_ly', label: 'Quản lý' },
      { code: 'mua_hang', label: 'Mua hàng' },
      { code: 'ban_hang', label: 'Bán hàng' },
      { code: 'thu_kho', label: 'Thủ kho' },
    ]);
    expect(roleLabel('thu_kho')).toBe('Thủ kho');
    expect(roleLabel('khach')).toBe('khach');
  });
});

describe('roleCan and roleCanSeePrice follow the shared policy file', () => {
  const cells = CODES.flatMap((role) =>
    RESOURCES.flatMap((resource) => ACTIONS.map((action) => ({ role, resource, action }))),
  );

  it('covers the fourteen resources and three price kinds', () => {
    expect(RESOURCES).toHaveLength(14);
    expect(KINDS).toEqual(['purchase_price', 'sale_price', 'cost']);
  });

  it.each(cells)('$role $action $resource', ({ role, resource, action }) => {
    const allowed: string[] = policy.resources[resource][action];
    expect(roleCan(role, action, resource)).toBe(allowed.includes(role));
  });

  it.each(CODES.flatMap((role) => KINDS.map((kind) => ({ role, kind }))))(
    '$role sees $kind',
    ({ role, kind }) => {
      const allowed: string[] = policy.priceKinds[kind];
      expect(roleCanSeePrice(role, kind)).toBe(allowed.includes(role));
    },
  );
});

describe('edge cases of the rules', () => {
  it('grants nothing to a role outside the five, to nobody, or to an empty list', () => {
    for (const role of ['khach', 'ADMIN', '', 'toString', null, undefined, []]) {
      for (const resource of RESOURCES) {
        for (const action of ACTIONS) expect(roleCan(role, action, resource)).toBe(false);
      }
      for (const kind of KINDS) expect(roleCanSeePrice(role, kind)).toBe(false);
    }
  });

  it('refuses a resource, action or price kind that does not exist', () => {
    expect(roleCan('admin', 'read', 'constructor' as Resource)).toBe(false);
    expect(roleCan('admin', 'delete' as Action, 'catalog')).toBe(false);
    expect(roleCanSeePrice('admin', 'hasOwnProperty' as PriceKind)).toBe(false);
  });

  it('with a list of roles, allows when any one of them qualifies', () => {
    expect(roleCan(['thu_kho', 'ban_hang'], 'write', 'sales_order')).toBe(true);
    expect(roleCan(['thu_kho', 'khach'], 'write', 'sales_order')).toBe(false);
    expect(roleCanSeePrice(['ban_hang', 'mua_hang'], 'purchase_price')).toBe(true);
    expect(roleCanSeePrice(['ban_hang', 'mua_hang'], 'cost')).toBe(false);
  });

  it.each(['stock_report', 'gross_profit', 'audit_log'] as const)(
    'write on %s is refused to every role, admin included',
    (resource) => {
      expect(CODES.filter((role) => roleCan(role, 'write', resource))).toEqual([]);
    },
  );

  it('lets thu_kho read receipts but neither see purchase prices nor write opening stock', () => {
    expect(roleCan('thu_kho', 'read', 'receipt')).toBe(true);
    expect(roleCan('thu_kho', 'write', 'receipt')).toBe(true);
    expect(roleCan('thu_kho', 'read', 'opening_stock')).toBe(true);
    expect(roleCan('thu_kho', 'write', 'opening_stock')).toBe(false);
    expect(roleCanSeePrice('thu_kho', 'purchase_price')).toBe(false);
  });
});
