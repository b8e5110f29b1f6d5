import { describe, expect, it } from 'vitest';

import { roleCan, ROLES, type RoleCode } from '../core/permissions';
import { isNavItemActive, NAV_GROUPS, visibleNavGroups, type NavTarget } from './nav-items';

const ALL_ITEMS = NAV_GROUPS.flatMap((group) => group.items.map((item) => item.label));

// What each role may not see, as the permission matrix works it out.
// prettier-ignore
const HIDDEN: Record<RoleCode, string[]> = {
  admin: [],
  quan_ly: ['Người dùng', 'Thông tin công ty'],
  mua_hang: ['Phiếu xuất', 'Điều chuyển', 'Lãi gộp', 'Người dùng', 'Thông tin công ty', 'Nhật ký thao tác'],
  ban_hang: ['Phiếu nhập', 'Điều chuyển', 'Lãi gộp', 'Người dùng', 'Thông tin công ty', 'Nhật ký thao tác'],
  thu_kho: ['Lãi gộp', 'Người dùng', 'Thông tin công ty', 'Nhật ký thao tác'],
};

const menuOf = (role: string) =>
  visibleNavGroups((action, resource) => roleCan(role, action, resource));

describe('navigation menu', () => {
  it('lists every group and item in order for the administrator', () => {
    expect(menuOf('admin').map((group) => [group.label, group.items.map((i) => i.label)])).toEqual([
      ['Tổng quan', ['Tổng quan']],
      ['Mua hàng', ['Đơn mua']],
      ['Bán hàng', ['Đơn bán']],
      ['Kho', ['Phiếu nhập', 'Phiếu xuất', 'Điều chuyển', 'Tồn kho']],
      ['Báo cáo', ['Thẻ kho', 'Nhập–xuất–tồn', 'Lãi gộp', 'Theo dõi đơn']],
      ['Danh mục', ['Hàng hóa', 'Nhóm hàng', 'Đơn vị tính', 'Kho', 'Đối tác']],
      ['Hệ thống', ['Người dùng', 'Thông tin công ty', 'Nhật ký thao tác']],
    ]);
  });

  it.each(ROLES.map((role) => role.code))('shows %s exactly what its role may open', (role) => {
    const shown = menuOf(role).flatMap((group) => group.items.map((item) => item.label));
    expect(shown).toEqual(ALL_ITEMS.filter((label) => !HIDDEN[role].includes(label)));
  });

  it('hides a group left without items', () => {
    expect(menuOf('mua_hang').map((group) => group.label)).not.toContain('Hệ thống');
    expect(menuOf('quan_ly').find((group) => group.label === 'Hệ thống')?.items).toHaveLength(1);
    expect(menuOf('khach')).toEqual([]);
  });
});

describe('current menu item', () => {
  it.each<[NavTarget, string, boolean]>([
    ['/', '/', true],
    ['/', '/kho/ton-kho', false],
    ['/kho/phieu-nhap', '/kho/phieu-nhap', true],
    ['/kho/phieu-nhap', '/kho/phieu-nhap/moi', true],
    ['/kho/phieu-nhap', '/kho/phieu-nhap/42', true],
    ['/kho/phieu-nhap', '/kho/phieu-xuat', false],
    ['/danh-muc/kho', '/danh-muc/kho', true],
    ['/kho/ton-kho', '/kho/ton-kho-cu', false],
  ])('%s on %s: %s', (target, pathname, active) => {
    expect(isNavItemActive(target, pathname)).toBe(active);
  });
});
