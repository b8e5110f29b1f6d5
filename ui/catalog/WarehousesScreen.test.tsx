import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { setApiUrl } from '../core/api-client';
import { installFakeFetch, type FakeHandler } from '../core/fake-fetch';
import { renderListScreen, openDialog, userOf } from './test-screen';
import { WarehousesScreen } from './WarehousesScreen';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

const WAREHOUSES = [{ id: 1, code: 'K1', name: 'Kho Thủ Đức', address: null, isActive: true }];

describe('warehouses', () => {
  beforeEach(() => {
    setApiUrl('http://127.0.0.1:3000');
  });

  it('adds warehouses in use, and offers the switch only when editing', async () => {
    const sent: { method: string; body: unknown }[] = [];
    const write: FakeHandler = (request) => {
      sent.push({
        method: request.init.method ?? '',
        body: JSON.parse(request.init.body as string),
      });
      return { json: WAREHOUSES[0] };
    };
    installFakeFetch({
      'GET auth/me': { json: userOf('admin') },
      'GET warehouses': { json: { rows: WAREHOUSES, total: 1 } },
      'POST warehouses': write,
      'PATCH warehouses/1': write,
    });
    renderListScreen(WarehousesScreen, {});
    const events = userEvent.setup();

    await events.click(await screen.findByRole('button', { name: 'Thêm' }));
    let dialog = await openDialog('Thêm kho');
    expect(within(dialog).queryByRole('switch')).toBeNull();
    await events.type(within(dialog).getByRole('textbox', { name: /^Mã/ }), 'K2');
    await events.type(
      within(dialog).getByRole('textbox', { name: /^Tên/ }),
      'Kho Bình Dương{Enter}',
    );
    await waitFor(() => {
      expect(sent).toHaveLength(1);
    });
    expect(sent[0]).toEqual({
      method: 'POST',
      body: { code: 'K2', name: 'Kho Bình Dương', address: '', isActive: true },
    });
    await waitFor(() => {
      expect(screen.queryByRole('dialog')).toBeNull();
    });

    const row = screen.getByRole('row', { name: /Kho Thủ Đức/ });
    await events.click(within(row).getByRole('button', { name: 'Sửa' }));
    dialog = await openDialog('Sửa kho');
    expect(within(dialog).getByRole('textbox', { name: 'Địa chỉ' })).toHaveValue('');
    await events.click(within(dialog).getByRole('switch', { name: 'Đang dùng' }));
    await events.click(within(dialog).getByRole('button', { name: 'Lưu' }));
    await waitFor(() => {
      expect(sent).toHaveLength(2);
    });
    expect(sent[1]).toEqual({
      method: 'PATCH',
      body: { code: 'K1', name: 'Kho Thủ Đức', address: '', isActive: false },
    });
  });
});
