import { notifications } from '@mantine/notifications';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { setApiUrl } from '../core/api-client';
import { installFakeFetch, type FakeHandler } from '../core/fake-fetch';
import type { RoleCode } from '../core/permissions';
import type { Product } from './api';
import { ProductFormScreen } from './ProductFormScreen';
import { choose, openChoices, renderScreen, userOf } from './test-screen';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

const UOMS = [
  { id: 1, name: 'Bao' },
  { id: 2, name: 'Kg' },
  { id: 3, name: 'Thùng' },
];
const GROUPS = [{ id: 4, code: 'CF', name: 'Cà phê' }];

// Stored with a VAT rate that is none of the form's choices.
const PRODUCT: Product = {
  id: 12,
  code: 'CF-01',
  name: 'Cà phê rang xay',
  origin: 'Việt Nam',
  packing: null,
  groupId: 4,
  groupName: 'Cà phê',
  baseUomId: 2,
  baseUomName: 'Kg',
  trackLot: false,
  defaultVatType: 'rate',
  defaultVatRate: '7.5',
  minStock: '10',
  defaultPurchasePrice: '85000',
  defaultSalePrice: '120000',
  isActive: true,
  uoms: [{ uomId: 3, uomName: 'Thùng', factor: '12' }],
};

interface Sent {
  method: string;
  path: string;
  body: Record<string, unknown>;
}

function server(role: RoleCode, extra: Record<string, FakeHandler> = {}) {
  const sent: Sent[] = [];
  const record =
    (answer: FakeHandler): FakeHandler =>
    (request) => {
      sent.push({
        method: request.init.method ?? 'GET',
        path: request.url.pathname,
        body: JSON.parse(request.init.body as string) as Record<string, unknown>,
      });
      return answer(request);
    };
  installFakeFetch({
    'GET auth/me': { json: userOf(role) },
    'GET uoms': { json: { rows: UOMS, total: UOMS.length } },
    'GET product-groups': { json: { rows: GROUPS, total: GROUPS.length } },
    'GET products/12': { json: PRODUCT },
    'PATCH products/12': record(() => ({ json: PRODUCT })),
    'POST products': record(() => ({ status: 201, json: { ...PRODUCT, id: 31 } })),
    ...Object.fromEntries(Object.entries(extra).map(([key, handler]) => [key, record(handler)])),
  });
  return sent;
}

const user = () => userEvent.setup();

async function pick(label: RegExp | string, option: string) {
  await choose(screen.getByRole('combobox', { name: label }), option);
}

const field = (label: RegExp | string) => screen.getByRole('textbox', { name: label });

const choice = (label: RegExp | string) => screen.getByRole('combobox', { name: label });

/** The field of one alternate-unit row. */
function rowField(role: 'textbox' | 'combobox', name: string, row: number): HTMLElement {
  const found = screen.getAllByRole(role, { name }).at(row);
  if (!found) throw new Error(`no row ${row} with ${name}`);
  return found;
}

/** Waits until the form has its unit and group choices and shows its fields. */
const formShown = () => screen.findByRole('textbox', { name: /^Mã/ });

beforeEach(() => {
  setApiUrl('http://127.0.0.1:3000');
  vi.mocked(notifications.show).mockClear();
});

describe('product page for catalog writers', () => {
  it('removes the alternate row of a unit chosen as base unit and sends an odd VAT rate back unchanged', async () => {
    const sent = server('quan_ly');
    renderScreen(() => <ProductFormScreen id="12" />);
    expect(await screen.findByRole('heading', { name: 'Sửa hàng hóa' })).toBeInTheDocument();
    expect(screen.getByText('CF-01 — Cà phê rang xay')).toBeInTheDocument();
    await formShown();
    // 7.5 % is none of the choices, so the field shows no choice.
    expect(choice('Thuế GTGT')).toHaveValue('');
    expect(screen.getAllByRole('combobox', { name: 'ĐVT phụ' })).toHaveLength(1);

    await pick(/^ĐVT gốc/, 'Thùng');
    expect(screen.queryAllByRole('combobox', { name: 'ĐVT phụ' })).toHaveLength(0);
    expect(screen.getByText('Chưa có ĐVT phụ')).toBeInTheDocument();

    await user().click(screen.getByRole('button', { name: 'Lưu' }));
    await waitFor(() => {
      expect(sent).toHaveLength(1);
    });
    expect(sent[0]).toEqual({
      method: 'PATCH',
      path: '/products/12',
      body: {
        code: 'CF-01',
        name: 'Cà phê rang xay',
        origin: 'Việt Nam',
        packing: null,
        groupId: 4,
        baseUomId: 3,
        trackLot: false,
        defaultVatType: 'rate',
        defaultVatRate: '7.5',
        minStock: '10',
        defaultPurchasePrice: '85000',
        defaultSalePrice: '120000',
        isActive: true,
        uoms: [],
      },
    });
    await waitFor(() => {
      expect(notifications.show).toHaveBeenCalledWith({
        color: 'green',
        message: 'Đã lưu hàng hóa',
      });
    });
  });

  it('puts each issue of a refusal under its field, prices and rows included', async () => {
    server('admin', {
      'PATCH products/12': () => ({
        status: 422,
        json: {
          message: 'Dữ liệu chưa hợp lệ, vui lòng kiểm tra các ô được đánh dấu',
          issues: [
            { path: 'code', message: 'Mã đã tồn tại' },
            { path: 'defaultSalePrice', message: 'Tối đa 2 chữ số thập phân' },
            { path: 'defaultVatRate', message: 'Thuế suất từ 0 đến 100' },
            { path: 'uoms.0.factor', message: 'Tối đa 6 chữ số thập phân' },
          ],
        },
      }),
    });
    renderScreen(() => <ProductFormScreen id="12" />);
    await screen.findByRole('heading', { name: 'Sửa hàng hóa' });
    await formShown();
    await user().type(field(/^Tên/), ' đặc biệt');
    await user().click(screen.getByRole('button', { name: 'Lưu' }));

    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Dữ liệu chưa hợp lệ, vui lòng kiểm tra các ô được đánh dấu',
    );
    expect(field(/^Mã/)).toHaveAccessibleDescription('Mã đã tồn tại');
    expect(field('Giá bán gợi ý')).toHaveAccessibleDescription('Tối đa 2 chữ số thập phân');
    expect(choice('Thuế GTGT')).toHaveAccessibleDescription('Thuế suất từ 0 đến 100');
    expect(field('Hệ số')).toHaveAccessibleDescription('Tối đa 6 chữ số thập phân');
    // The user's input stays.
    expect(field(/^Tên/)).toHaveValue('Cà phê rang xay đặc biệt');
  });

  it('reads "." typed in a number as the thousands mark and "," as the decimal comma', async () => {
    const sent = server('quan_ly');
    renderScreen(() => <ProductFormScreen id="12" />);
    await formShown();
    const price = field('Giá bán gợi ý');
    await user().clear(price);
    await user().type(price, '150.000');
    const factor = screen.getByRole('textbox', { name: 'Hệ số' });
    await user().clear(factor);
    await user().type(factor, '1.250,5');
    await user().click(screen.getByRole('button', { name: 'Lưu' }));
    await waitFor(() => {
      expect(sent).toHaveLength(1);
    });
    expect(price).toHaveValue('150.000 đ');
    expect(sent[0]?.body).toMatchObject({
      defaultSalePrice: '150000',
      uoms: [{ uomId: 3, factor: '1250.5' }],
    });
  });

  it('saves with Ctrl+S from inside a field', async () => {
    const sent = server('quan_ly');
    renderScreen(() => <ProductFormScreen id="12" />);
    await screen.findByRole('heading', { name: 'Sửa hàng hóa' });
    await formShown();
    await user().type(field('Quy cách'), 'Bao 500 g{Control>}s{/Control}');
    await waitFor(() => {
      expect(sent).toHaveLength(1);
    });
    expect(sent[0]?.body['packing']).toBe('Bao 500 g');
  });
});

describe('new product', () => {
  it('checks the alternate rows, then creates the product without isActive and opens its page', async () => {
    const sent = server('quan_ly');
    const { router } = renderScreen(() => <ProductFormScreen />, '/danh-muc/hang-hoa/moi');
    expect(await screen.findByRole('heading', { name: 'Thêm hàng hóa' })).toBeInTheDocument();
    await formShown();
    expect(screen.queryByRole('switch', { name: 'Đang dùng' })).toBeNull();

    await user().type(field(/^Mã/), 'cf-02');
    await user().type(field(/^Tên/), 'Cà phê hạt');
    await pick(/^ĐVT gốc/, 'Kg');
    await user().click(screen.getByRole('button', { name: 'Thêm ĐVT' }));
    await user().click(screen.getByRole('button', { name: 'Thêm ĐVT' }));
    const factor = (row: number) => rowField('textbox', 'Hệ số', row);
    await user().clear(factor(1));
    await user().type(factor(1), '0');
    await user().click(screen.getByRole('button', { name: 'Lưu' }));

    const unit = (row: number) => rowField('combobox', 'ĐVT phụ', row);
    expect(unit(0)).toHaveAccessibleDescription('Chọn ĐVT phụ');
    expect(factor(1)).toHaveAccessibleDescription('Hệ số phải lớn hơn 0');
    expect(sent).toHaveLength(0);

    // The base unit and the unit of the other row are not offered.
    const texts = (options: HTMLElement[]) => options.map((o) => o.textContent);
    expect(texts(await openChoices(unit(0)))).toEqual(['Bao', 'Thùng']);
    await choose(unit(0), 'Bao');
    expect(texts(await openChoices(unit(1)))).toEqual(['Thùng']);
    await choose(unit(1), 'Thùng');
    await user().clear(factor(1));
    await user().type(factor(1), '24,5');
    await user().type(field('Giá bán gợi ý'), '1250000');
    await user().click(screen.getByRole('button', { name: 'Lưu' }));

    await waitFor(() => {
      expect(sent).toHaveLength(1);
    });
    expect(sent[0]?.method).toBe('POST');
    expect(sent[0]?.body).not.toHaveProperty('isActive');
    expect(sent[0]?.body).toMatchObject({
      code: 'cf-02',
      origin: null,
      groupId: null,
      baseUomId: 2,
      defaultVatType: 'none',
      defaultVatRate: null,
      defaultPurchasePrice: null,
      defaultSalePrice: '1250000',
      uoms: [
        { uomId: 1, factor: '1' },
        { uomId: 3, factor: '24.5' },
      ],
    });
    await waitFor(() => {
      expect(router.state.location.pathname).toBe('/danh-muc/hang-hoa/31');
    });
    expect(notifications.show).toHaveBeenCalledWith({ color: 'green', message: 'Đã tạo hàng hóa' });
  });

  it('sends one create however quickly Ctrl+S and the save button are pressed again', async () => {
    const sent = server('quan_ly');
    renderScreen(() => <ProductFormScreen />, '/danh-muc/hang-hoa/moi');
    await formShown();
    await user().type(field(/^Mã/), 'cf-03');
    await user().type(field(/^Tên/), 'Cà phê phin');
    await pick(/^ĐVT gốc/, 'Kg');

    // All four presses arrive before the page has drawn anything in between.
    const save = screen.getByRole('button', { name: 'Lưu' });
    fireEvent.keyDown(window, { key: 's', ctrlKey: true });
    fireEvent.keyDown(window, { key: 's', ctrlKey: true });
    fireEvent.click(save);
    fireEvent.click(save);

    await waitFor(() => {
      expect(notifications.show).toHaveBeenCalledWith({
        color: 'green',
        message: 'Đã tạo hàng hóa',
      });
    });
    expect(sent).toHaveLength(1);
  });

  it('drops the row messages with a row that the chosen base unit removes', async () => {
    server('quan_ly');
    renderScreen(() => <ProductFormScreen />, '/danh-muc/hang-hoa/moi');
    await formShown();
    await pick(/^ĐVT gốc/, 'Kg');
    await user().click(screen.getByRole('button', { name: 'Thêm ĐVT' }));
    await user().click(screen.getByRole('button', { name: 'Thêm ĐVT' }));
    const unit = (row: number) => rowField('combobox', 'ĐVT phụ', row);
    const factor = (row: number) => rowField('textbox', 'Hệ số', row);
    await choose(unit(0), 'Bao');
    await choose(unit(1), 'Thùng');
    await user().clear(factor(0));
    await user().type(factor(0), '0');
    await user().click(screen.getByRole('button', { name: 'Lưu' }));
    expect(factor(0)).toHaveAccessibleDescription('Hệ số phải lớn hơn 0');

    // "Bao" becomes the base unit, so its row goes; the message about its
    // factor must not move to the "Thùng" row now standing in its place.
    await pick(/^ĐVT gốc/, 'Bao');
    expect(unit(0)).toHaveValue('Thùng');
    expect(factor(0)).not.toHaveAccessibleDescription('Hệ số phải lớn hơn 0');
  });

  it('is refused to users who may not write the catalog', async () => {
    server('ban_hang');
    renderScreen(() => <ProductFormScreen />);
    expect(await screen.findByText('Bạn không có quyền thêm hàng hóa')).toBeInTheDocument();
    expect(screen.queryByRole('textbox')).toBeNull();
  });
});

describe('product page for readers', () => {
  it.each([
    ['ban_hang', ['Giá bán gợi ý']],
    ['mua_hang', ['Giá mua gợi ý']],
    ['thu_kho', []],
  ] as const)(
    'shows %s the product as text with only the prices it may see',
    async (role, prices) => {
      server(role);
      renderScreen(() => <ProductFormScreen id="12" />);
      expect(await screen.findByText('Cà phê')).toBeInTheDocument();
      expect(screen.queryByRole('textbox')).toBeNull();
      expect(screen.queryByRole('button', { name: 'Lưu' })).toBeNull();
      expect(screen.getByText('Thùng')).toBeInTheDocument();
      expect(screen.getByText('Đang dùng')).toBeInTheDocument();
      for (const label of ['Giá mua gợi ý', 'Giá bán gợi ý']) {
        expect(screen.queryByText(label) !== null).toBe(
          (prices as readonly string[]).includes(label),
        );
      }
      expect(screen.queryByText('Giá gợi ý') !== null).toBe(prices.length > 0);
    },
  );
});
