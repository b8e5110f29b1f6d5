import {
  IconArrowsLeftRight,
  IconBook,
  IconBuildings,
  IconBuildingStore,
  IconBuildingWarehouse,
  IconChartLine,
  IconHistory,
  IconLayoutGrid,
  IconListCheck,
  IconPackage,
  IconRuler,
  IconShoppingCart,
  IconTable,
  IconTag,
  IconTransferIn,
  IconTransferOut,
  IconUserCog,
  IconUsersGroup,
  type Icon,
} from '@tabler/icons-react';

import type { Action, Resource } from '../core/permissions';

export type NavTarget =
  | '/'
  | '/mua-hang/don-mua'
  | '/ban-hang/don-ban'
  | '/kho/phieu-nhap'
  | '/kho/phieu-xuat'
  | '/kho/dieu-chuyen'
  | '/kho/ton-kho'
  | '/bao-cao/the-kho'
  | '/bao-cao/nhap-xuat-ton'
  | '/bao-cao/lai-gop'
  | '/bao-cao/theo-doi-don'
  | '/danh-muc/hang-hoa'
  | '/danh-muc/nhom-hang'
  | '/danh-muc/don-vi-tinh'
  | '/danh-muc/kho'
  | '/danh-muc/doi-tac'
  | '/he-thong/nguoi-dung'
  | '/he-thong/cong-ty'
  | '/he-thong/nhat-ky';

export interface NavItem {
  label: string;
  to: NavTarget;
  icon: Icon;
  /** The item shows when the user may perform `action` on `resource`. */
  resource: Resource;
  action: Action;
}

export interface NavGroup {
  label: string;
  items: readonly NavItem[];
}

const item = (
  label: string,
  to: NavTarget,
  icon: Icon,
  resource: Resource,
  action: Action = 'read',
): NavItem => ({ label, to, icon, resource, action });

/** The navigation menu: its groups and items, in the order they are shown. */
export const NAV_GROUPS: readonly NavGroup[] = [
  { label: 'Tổng quan', items: [item('Tổng quan', '/', IconLayoutGrid, 'stock_report')] },
  {
    label: 'Mua hàng',
    items: [item('Đơn mua', '/mua-hang/don-mua', IconShoppingCart, 'purchase_order')],
  },
  {
    label: 'Bán hàng',
    items: [item('Đơn bán', '/ban-hang/don-ban', IconBuildingStore, 'sales_order')],
  },
  {
    label: 'Kho',
    items: [
      item('Phiếu nhập', '/kho/phieu-nhap', IconTransferIn, 'receipt'),
      item('Phiếu xuất', '/kho/phieu-xuat', IconTransferOut, 'issue'),
      item('Điều chuyển', '/kho/dieu-chuyen', IconArrowsLeftRight, 'transfer'),
      item('Tồn kho', '/kho/ton-kho', IconBuildingWarehouse, 'stock_report'),
    ],
  },
  {
    label: 'Báo cáo',
    items: [
      item('Thẻ kho', '/bao-cao/the-kho', IconBook, 'stock_report'),
      item('Nhập–xuất–tồn', '/bao-cao/nhap-xuat-ton', IconTable, 'stock_report'),
      item('Lãi gộp', '/bao-cao/lai-gop', IconChartLine, 'gross_profit'),
      item('Theo dõi đơn', '/bao-cao/theo-doi-don', IconListCheck, 'purchase_order'),
    ],
  },
  {
    label: 'Danh mục',
    items: [
      item('Hàng hóa', '/danh-muc/hang-hoa', IconPackage, 'catalog'),
      item('Nhóm hàng', '/danh-muc/nhom-hang', IconTag, 'catalog'),
      item('Đơn vị tính', '/danh-muc/don-vi-tinh', IconRuler, 'catalog'),
      item('Kho', '/danh-muc/kho', IconBuildingWarehouse, 'catalog'),
      item('Đối tác', '/danh-muc/doi-tac', IconUsersGroup, 'partner_supplier'),
    ],
  },
  {
    label: 'Hệ thống',
    items: [
      item('Người dùng', '/he-thong/nguoi-dung', IconUserCog, 'user'),
      item('Thông tin công ty', '/he-thong/cong-ty', IconBuildings, 'company', 'write'),
      item('Nhật ký thao tác', '/he-thong/nhat-ky', IconHistory, 'audit_log'),
    ],
  },
];

/**
 * The groups and items a user may see, given the session's permission check;
 * a group left without items is left out.
 */
export function visibleNavGroups(can: (action: Action, resource: Resource) => boolean): NavGroup[] {
  return NAV_GROUPS.map((group) => ({
    label: group.label,
    items: group.items.filter((entry) => can(entry.action, entry.resource)),
  })).filter((group) => group.items.length > 0);
}

/**
 * Whether a menu item is the current one. The start page's item is current on
 * `/` only, since every path begins with "/"; any other item is current on its
 * target and on every address below it (its records, its new-record page).
 * The comparison is by whole segments, so that a target never claims a
 * sibling whose name merely starts with the same letters.
 */
export function isNavItemActive(target: NavTarget, pathname: string): boolean {
  if (target === '/') return pathname === '/';
  return pathname === target || pathname.startsWith(`${target}/`);
}
