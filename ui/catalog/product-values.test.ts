import { describe, expect, it } from 'vitest';

import type { Product } from './api';
import {
  emptyProductValues,
  productBody,
  productIssueField,
  productValues,
  validateProduct,
  vatKeyOf,
  vatLabel,
  type ProductFormValues,
} from './product-values';

const STORED: Product = {
  id: 12,
  code: 'CF-01',
  name: 'Cà phê',
  origin: null,
  packing: null,
  groupId: null,
  groupName: null,
  baseUomId: 2,
  baseUomName: 'Kg',
  trackLot: false,
  defaultVatType: 'rate',
  defaultVatRate: '8.00',
  minStock: null,
  defaultPurchasePrice: '85000',
  defaultSalePrice: null,
  isActive: true,
  uoms: [],
};

describe('VAT choice', () => {
  it.each([
    ['none', null, 'none', 'Không'],
    ['kct', null, 'kct', 'KCT'],
    ['rate', '8.00', 'rate:8', '8%'],
    ['rate', '0', 'rate:0', '0%'],
    ['rate', '7.5', 'rate:7.5', '8%'],
  ] as const)('%s %s loads as %s and is labelled %s', (type, rate, key, label) => {
    expect(vatKeyOf(type, rate)).toBe(key);
    expect(vatLabel(type, rate)).toBe(label);
  });
});

describe('product body', () => {
  it.each([
    [true, true, ['defaultPurchasePrice', 'defaultSalePrice']],
    [false, true, ['defaultSalePrice']],
    [true, false, ['defaultPurchasePrice']],
    [false, false, []],
  ])(
    'with purchase prices %s and sale prices %s sends only the visible price keys',
    (seesPurchasePrice, seesSalePrice, keys) => {
      const body = productBody(productValues(STORED), {
        existing: true,
        seesPurchasePrice,
        seesSalePrice,
      });
      const sent = Object.keys(body).filter(
        (key) => key.startsWith('default') && key.endsWith('Price'),
      );
      expect(sent).toEqual(keys);
    },
  );

  it('writes the members in order, maps empties to null and numbers to plain decimal text', () => {
    const values: ProductFormValues = {
      ...emptyProductValues(),
      code: ' cf-9 ',
      name: 'Trà ',
      origin: '  Đà Lạt ',
      packing: '   ',
      baseUomId: '2',
      vat: 'rate:5',
      minStock: 1234.5,
      purchasePrice: '',
      salePrice: '12345678901234567.25',
      uoms: [{ key: 1, uomId: '3', factor: 0.000001 }],
    };
    const body = productBody(values, {
      existing: false,
      seesPurchasePrice: true,
      seesSalePrice: true,
    });
    expect(JSON.stringify(body)).toBe(
      JSON.stringify({
        code: ' cf-9 ',
        name: 'Trà ',
        origin: 'Đà Lạt',
        packing: null,
        groupId: null,
        baseUomId: 2,
        trackLot: false,
        defaultVatType: 'rate',
        defaultVatRate: '5',
        minStock: '1234.5',
        defaultPurchasePrice: null,
        defaultSalePrice: '12345678901234567.25',
        uoms: [{ uomId: 3, factor: '0.000001' }],
      }),
    );
  });
});

describe('product rules', () => {
  it('passes a lower-case code and reports each failing field', () => {
    const values: ProductFormValues = {
      ...emptyProductValues(),
      code: ' ab-1 ',
      name: '  ',
      minStock: -1,
      salePrice: 'abc',
      uoms: [
        { key: 1, uomId: '', factor: 1 },
        { key: 2, uomId: '3', factor: 0 },
        { key: 3, uomId: '4', factor: '' },
      ],
    };
    expect(validateProduct(values)).toEqual({
      name: 'Nhập tên hàng hóa',
      baseUomId: 'Chọn ĐVT gốc',
      minStock: 'Số không hợp lệ',
      salePrice: 'Số không hợp lệ',
      'uoms.0.uomId': 'Chọn ĐVT phụ',
      'uoms.1.factor': 'Hệ số phải lớn hơn 0',
      'uoms.2.factor': 'Hệ số phải lớn hơn 0',
    });
  });

  it.each([
    ['defaultPurchasePrice', 'purchasePrice'],
    ['defaultSalePrice', 'salePrice'],
    ['defaultVatType', 'vat'],
    ['defaultVatRate', 'vat'],
    ['uoms.0.factor', 'uoms.0.factor'],
    ['code', 'code'],
  ])('puts an issue on %s under %s', (path, field) => {
    expect(productIssueField(path)).toBe(field);
  });
});
