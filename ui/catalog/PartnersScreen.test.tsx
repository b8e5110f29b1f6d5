import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { setApiUrl } from '../core/api-client';
import { installFakeFetch, type FakeHandler } from '../core/fake-fetch';
import type { RoleCode } from '../core/permissions';
import type { Partner } from './api';
import { PartnersScreen } from './PartnersScreen';
import { openDialog, renderListScreen, userOf } from './test-screen';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

function partner(id: number, code: string, isSupplier: boolean, isCustomer: boolean): Partner {
  return {
    id,
    code,
    name: `Đối tác ${code}`,
    isSupplier,
    isCustomer,
    taxCode: null,
    phone: null,
    contactName: null,
    email: null,
    address: null,
    bankAccount: null,
    representative: null,
    representativeTitle: null,
    paymentDays: null,
    note: null,
    isActive: true,
  };
}

const PARTNERS = [
  partner(1, 'NCC01', true, false),
  partner(2, 'KH01', false, true),
  partner(3, 'CA01', true, true),
];

function server(role: RoleCode) {
  const sent: { method: string; body: Record<string, unknown> }[] = [];
  const lists: URLSearchParams[] = [];
  const write: FakeHandler = (request) => {
    const body = JSON.parse(request.init.body as string) as Record<string, unknown>;
    sent.push({ method: request.init.method ?? 'GET', body });
    return { json: { ...PARTNERS[0], ...body } };
  };
  installFakeFetch({
    'GET auth/me': { json: userOf(role) },
    'GET partners': ({ url }) => {
      lists.push(url.searchParams);
      return { json: { rows: PARTNERS, total: PARTNERS.length } };
    },
    'POST partners': write,
    'PATCH partners/3': write,
  });
  return { sent, lists };
}

const user = () => userEvent.setup();

async function openAdd() {
  await user().click(await screen.findByRole('button', { name: 'Thêm' }));
  return openDialog('Thêm đối tác');
}

const box = (dialog: HTMLElement, name: string) =>
  within(dialog).getByRole<HTMLInputElement>('checkbox', { name });
const PAYMENT_TERM = { name: 'Hạn thanh toán khi mua (ngày)' };
const paymentTerm = (dialog: HTMLElement) => within(dialog).queryByRole('textbox', PAYMENT_TERM);
const paymentTermField = (dialog: HTMLElement) => within(dialog).getByRole('textbox', PAYMENT_TERM);

beforeEach(() => {
  setApiUrl('http://127.0.0.1:3000');
});

describe('a new partner', () => {
  it.each([
    // role, "Là NCC" ticked / enabled, "Là khách hàng" ticked / enabled
    ['ban_hang', false, false, true, true],
    ['mua_hang', true, true, false, false],
    ['quan_ly', true, true, false, true],
  ] as const)(
    'starts for %s with the types its rights allow',
    async (role, supplier, supplierEnabled, customer, customerEnabled) => {
      server(role);
      renderListScreen(PartnersScreen, {});
      const dialog = await openAdd();
      expect(box(dialog, 'Là NCC').checked).toBe(supplier);
      expect(box(dialog, 'Là NCC').disabled).toBe(!supplierEnabled);
      expect(box(dialog, 'Là khách hàng').checked).toBe(customer);
      expect(box(dialog, 'Là khách hàng').disabled).toBe(!customerEnabled);
      // The payment term belongs to suppliers only.
      expect(paymentTerm(dialog) !== null).toBe(supplier);
    },
  );

  it('needs a type, and keeps a payment term hidden by unticking "Là NCC"', async () => {
    const { sent } = server('quan_ly');
    renderListScreen(PartnersScreen, {});
    const dialog = await openAdd();
    await user().type(within(dialog).getByRole('textbox', { name: /^Mã/ }), 'ncc02');
    await user().type(within(dialog).getByRole('textbox', { name: /^Tên/ }), 'Công ty Hạt Vàng');
    await user().type(paymentTermField(dialog), '30');
    await user().click(box(dialog, 'Là NCC'));
    expect(paymentTerm(dialog)).toBeNull();
    await user().click(within(dialog).getByRole('button', { name: 'Lưu' }));
    expect(box(dialog, 'Là NCC')).toHaveAccessibleDescription('Chọn ít nhất một loại đối tác');
    expect(sent).toHaveLength(0);

    await user().click(box(dialog, 'Là khách hàng'));
    expect(box(dialog, 'Là NCC')).not.toHaveAccessibleDescription();
    await user().click(within(dialog).getByRole('button', { name: 'Lưu' }));
    await waitFor(() => {
      expect(sent).toHaveLength(1);
    });
    expect(sent[0]).toEqual({
      method: 'POST',
      body: {
        code: 'ncc02',
        name: 'Công ty Hạt Vàng',
        isSupplier: false,
        isCustomer: true,
        taxCode: '',
        address: '',
        contactName: '',
        phone: '',
        email: '',
        bankAccount: '',
        representative: '',
        representativeTitle: '',
        note: '',
        isActive: true,
        paymentDays: 30,
      },
    });
  });
});

describe('editing partners', () => {
  it('lets a purchasing user edit suppliers only, never a partner that is also a customer', async () => {
    server('mua_hang');
    renderListScreen(PartnersScreen, {});
    const editable = async (code: string) => {
      const row = await screen.findByRole('row', { name: new RegExp(code) });
      return within(row).queryByRole('button', { name: 'Sửa' }) !== null;
    };
    expect(await editable('NCC01')).toBe(true);
    expect(await editable('KH01')).toBe(false);
    expect(await editable('CA01')).toBe(false);
  });

  it('sends a cleared payment term as null and empty texts as empty texts', async () => {
    const { sent } = server('quan_ly');
    renderListScreen(PartnersScreen, {});
    const row = await screen.findByRole('row', { name: /CA01/ });
    await user().click(within(row).getByRole('button', { name: 'Sửa' }));
    const dialog = await openDialog('Sửa đối tác');
    expect(within(dialog).getByRole('switch', { name: 'Đang dùng' })).toBeChecked();
    await user().type(paymentTermField(dialog), '45');
    await user().clear(paymentTermField(dialog));
    await user().click(within(dialog).getByRole('switch', { name: 'Đang dùng' }));
    await user().click(within(dialog).getByRole('button', { name: 'Lưu' }));
    await waitFor(() => {
      expect(sent).toHaveLength(1);
    });
    expect(sent[0]?.method).toBe('PATCH');
    expect(sent[0]?.body).toMatchObject({ taxCode: '', paymentDays: null, isActive: false });
  });
});

describe('type filter', () => {
  it('sets the type in the address, returns to page 1 and asks the server for that type', async () => {
    const { lists } = server('thu_kho');
    const { search } = renderListScreen(PartnersScreen, { page: 3 });
    await screen.findByText('NCC01');
    expect(screen.queryByRole('button', { name: 'Thêm' })).toBeNull();
    await user().click(screen.getByRole('radio', { name: 'Khách hàng' }));
    await waitFor(() => {
      expect(search()).toEqual({ page: 1, type: 'customer' });
    });
    await waitFor(() => {
      expect(lists.at(-1)?.get('type')).toBe('customer');
    });
    await user().click(screen.getByRole('radio', { name: 'Tất cả' }));
    await waitFor(() => {
      expect(search()).toEqual({ page: 1 });
    });
  });
});
