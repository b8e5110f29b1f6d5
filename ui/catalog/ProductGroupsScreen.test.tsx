import { notifications } from '@mantine/notifications';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { setApiUrl } from '../core/api-client';
import { installFakeFetch, type FakeAnswer, type FakeHandler } from '../core/fake-fetch';
import type { RoleCode } from '../core/permissions';
import { ProductGroupsScreen } from './ProductGroupsScreen';
import { openDialog, renderListScreen, userOf } from './test-screen';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

// The modal catalog editor, through its product group instance.

const GROUPS = [
  { id: 1, code: 'CF', name: 'Cà phê' },
  { id: 2, code: 'TR', name: 'Trà' },
];

function server(role: RoleCode, save: FakeAnswer | FakeHandler = { json: GROUPS[0] }) {
  const sent: { method: string; path: string; body: unknown }[] = [];
  const write: FakeHandler = async (request) => {
    sent.push({
      method: request.init.method ?? 'GET',
      path: request.url.pathname,
      body: JSON.parse(request.init.body as string),
    });
    return typeof save === 'function' ? save(request) : save;
  };
  const fetchMock = installFakeFetch({
    'GET auth/me': { json: userOf(role) },
    'GET product-groups': { json: { rows: GROUPS, total: GROUPS.length } },
    'POST product-groups': write,
    'PATCH product-groups/1': write,
  });
  const listReads = () =>
    fetchMock.mock.calls.filter(([url]) => (url as string).includes('/product-groups?')).length;
  return { sent, listReads };
}

const user = () => userEvent.setup();

async function openEditor(row: string) {
  const cells = await screen.findByRole('row', { name: new RegExp(row) });
  await user().click(within(cells).getByRole('button', { name: 'Sửa' }));
  return openDialog('Sửa nhóm hàng');
}

beforeEach(() => {
  setApiUrl('http://127.0.0.1:3000');
  vi.mocked(notifications.show).mockClear();
});

describe('product groups', () => {
  it('offers neither "Thêm" nor "Thao tác" to users who may not write the catalog', async () => {
    server('thu_kho');
    renderListScreen(ProductGroupsScreen, {});
    expect(await screen.findByText('Cà phê')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Thêm' })).toBeNull();
    expect(screen.queryByRole('columnheader', { name: 'Thao tác' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Sửa' })).toBeNull();
  });

  it('closes an untouched dialog at once and asks before dropping changes', async () => {
    server('quan_ly');
    renderListScreen(ProductGroupsScreen, {});
    let dialog = await openEditor('Cà phê');
    expect(within(dialog).getByRole('textbox', { name: /^Mã/ })).toHaveValue('CF');
    await user().click(within(dialog).getByRole('button', { name: 'Hủy' }));
    await waitFor(() => {
      expect(screen.queryByRole('dialog')).toBeNull();
    });

    dialog = await openEditor('Cà phê');
    await user().type(within(dialog).getByRole('textbox', { name: /^Tên/ }), ' rang');
    await user().keyboard('{Escape}');
    const confirm = await openDialog('Bỏ thay đổi?');
    expect(confirm).toHaveTextContent('Các thay đổi chưa lưu sẽ mất.');
    await user().click(within(confirm).getByRole('button', { name: 'Ở lại' }));
    await waitFor(() => {
      expect(screen.queryByRole('dialog', { name: 'Bỏ thay đổi?' })).toBeNull();
    });
    expect(within(dialog).getByRole('textbox', { name: /^Tên/ })).toHaveValue('Cà phê rang');

    await user().click(within(dialog).getByRole('button', { name: 'Hủy' }));
    await user().click(
      within(await openDialog('Bỏ thay đổi?')).getByRole('button', { name: 'Bỏ thay đổi' }),
    );
    await waitFor(() => {
      expect(screen.queryByRole('dialog')).toBeNull();
    });
  });

  it('refuses a name of spaces without asking the server', async () => {
    const { sent } = server('quan_ly');
    renderListScreen(ProductGroupsScreen, {});
    await user().click(await screen.findByRole('button', { name: 'Thêm' }));
    const dialog = await openDialog('Thêm nhóm hàng');
    await user().type(within(dialog).getByRole('textbox', { name: /^Mã/ }), 'bk');
    await user().type(within(dialog).getByRole('textbox', { name: /^Tên/ }), '   ');
    await user().click(within(dialog).getByRole('button', { name: 'Lưu' }));
    expect(within(dialog).getByRole('textbox', { name: /^Tên/ })).toHaveAccessibleDescription(
      'Nhập tên nhóm hàng',
    );
    expect(sent).toHaveLength(0);
  });

  it('shows a refusal above the fields and its code issue under "Mã", keeping the input', async () => {
    const { sent } = server('admin', {
      status: 422,
      json: { message: 'Mã đã tồn tại', issues: [{ path: 'code', message: 'Mã đã tồn tại' }] },
    });
    renderListScreen(ProductGroupsScreen, {});
    const dialog = await openEditor('Cà phê');
    const code = within(dialog).getByRole('textbox', { name: /^Mã/ });
    await user().clear(code);
    await user().type(code, ' tr {Enter}');

    expect(await within(dialog).findByRole('alert')).toHaveTextContent('Mã đã tồn tại');
    expect(code).toHaveAccessibleDescription('Mã đã tồn tại');
    expect(code).toHaveValue(' tr ');
    // Sent as typed: normalising the code is the server's concern.
    expect(sent).toEqual([
      { method: 'PATCH', path: '/product-groups/1', body: { code: ' tr ', name: 'Cà phê' } },
    ]);
  });

  it('closes after a save, says so and reads the list again', async () => {
    const { sent, listReads } = server('quan_ly');
    renderListScreen(ProductGroupsScreen, {});
    await screen.findByText('Cà phê');
    const before = listReads();
    await user().click(screen.getByRole('button', { name: 'Thêm' }));
    const dialog = await openDialog('Thêm nhóm hàng');
    await user().type(within(dialog).getByRole('textbox', { name: /^Mã/ }), 'BK');
    await user().type(within(dialog).getByRole('textbox', { name: /^Tên/ }), 'Bánh kẹo');
    await user().click(within(dialog).getByRole('button', { name: 'Lưu' }));

    await waitFor(() => {
      expect(screen.queryByRole('dialog')).toBeNull();
    });
    expect(sent).toEqual([
      { method: 'POST', path: '/product-groups', body: { code: 'BK', name: 'Bánh kẹo' } },
    ]);
    expect(notifications.show).toHaveBeenCalledWith({
      color: 'green',
      message: 'Đã lưu nhóm hàng',
    });
    await waitFor(() => {
      expect(listReads()).toBe(before + 1);
    });
  });
});
