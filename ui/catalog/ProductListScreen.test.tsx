import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { setApiUrl } from '../core/api-client';
import { installFakeFetch } from '../core/fake-fetch';
import type { RoleCode } from '../core/permissions';
import type { ProductRow } from './api';
import { ProductListScreen } from './ProductListScreen';
import { choose, renderListScreen, userOf } from './test-screen';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

const ROWS: ProductRow[] = [
  {
    id: 12,
    code: 'CF-01',
    name: 'Cà phê rang xay',
    groupName: 'Cà phê',
    baseUomName: 'Kg',
    trackLot: true,
    defaultVatType: 'rate',
    defaultVatRate: '8',
    defaultPurchasePrice: '85000',
    defaultSalePrice: '1234567.5',
    isActive: false,
  },
];

function server(role: RoleCode) {
  const lists: URLSearchParams[] = [];
  installFakeFetch({
    'GET auth/me': { json: userOf(role) },
    'GET product-groups': { json: { rows: [{ id: 4, code: 'CF', name: 'Cà phê' }], total: 1 } },
    'GET products': ({ url }) => {
      lists.push(url.searchParams);
      return { json: { rows: ROWS, total: ROWS.length } };
    },
  });
  return lists;
}

const headers = () => screen.getAllByRole('columnheader').map((cell) => cell.textContent);

beforeEach(() => {
  setApiUrl('http://127.0.0.1:3000');
});

describe('product list', () => {
  it.each([
    ['quan_ly', ['Giá mua gợi ý', 'Giá bán gợi ý']],
    ['ban_hang', ['Giá bán gợi ý']],
    ['thu_kho', []],
  ] as const)('shows %s only the price columns it may see', async (role, prices) => {
    server(role);
    renderListScreen(ProductListScreen, {});
    const row = await screen.findByRole('row', { name: /CF-01/ });
    expect(headers()).toEqual([
      'Mã',
      'Tên',
      'Nhóm',
      'ĐVT gốc',
      'Quản lý lô',
      'Thuế',
      ...prices,
      'Trạng thái',
    ]);
    expect(within(row).getByText('8%')).toBeInTheDocument();
    expect(within(row).getByText('Có')).toBeInTheDocument();
    expect(within(row).getByText('Ngừng dùng')).toBeInTheDocument();
    expect(within(row).queryByText('1.234.568') !== null).toBe(
      prices.length > 0 && role !== 'thu_kho',
    );
    expect(screen.queryByRole('button', { name: 'Thêm' }) !== null).toBe(role === 'quan_ly');
  });

  it('filters by group from page 1 and opens a product from its row', async () => {
    const lists = server('thu_kho');
    const { router, search } = renderListScreen(ProductListScreen, { page: 2, q: 'ca phe' });
    await screen.findByRole('row', { name: /CF-01/ });
    await choose(screen.getByRole('combobox', { name: 'Lọc theo nhóm hàng' }), 'CF — Cà phê');
    await waitFor(() => {
      expect(search()).toEqual({ page: 1, q: 'ca phe', groupId: 4 });
    });
    await waitFor(() => {
      expect(lists.at(-1)?.get('groupId')).toBe('4');
    });
    expect(lists.at(-1)?.get('q')).toBe('ca phe');

    await userEvent.setup().click(screen.getByText('Cà phê rang xay'));
    await waitFor(() => {
      expect(router.state.location.pathname).toBe('/danh-muc/hang-hoa/12');
    });
  });
});
