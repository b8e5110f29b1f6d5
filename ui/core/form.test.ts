import { describe, expect, it } from 'vitest';

import { ApiError } from './api-client';
import {
  CODE_RULE_MESSAGE,
  codeRule,
  formErrorsOf,
  requiredText,
  validateFields,
  withoutFieldError,
} from './form';

describe('codeRule', () => {
  it.each<[string | null, boolean]>([
    [' ab-1 ', true],
    ['SP.001_A', true],
    ['A'.repeat(30), true],
    ['A'.repeat(31), false],
    ['AB 1', false],
    ['', false],
    ['   ', false],
    [null, false],
    ['MÃ1', false],
    ['A/B', false],
  ])('%j passes: %s', (code, passes) => {
    expect(codeRule(code)).toBe(passes ? null : CODE_RULE_MESSAGE);
  });
});

describe('field rules', () => {
  interface Values {
    code: string;
    name: string;
    note: string;
  }
  const rules = {
    code: codeRule,
    name: requiredText('Nhập tên'),
    note: (value: string, values: Values) =>
      values.code.startsWith('X') && value === '' ? 'Ghi chú cho mã X' : null,
  };

  it('gives the message of every failing field and none for passing ones', () => {
    expect(validateFields({ code: 'X1', name: '  ', note: '' }, rules)).toEqual({
      name: 'Nhập tên',
      note: 'Ghi chú cho mã X',
    });
    expect(validateFields({ code: 'ab-1', name: 'Kho A', note: '' }, rules)).toEqual({});
  });

  it('drops the message of an edited field only', () => {
    const errors = { code: 'a', name: 'b' };
    expect(withoutFieldError(errors, 'code')).toEqual({ name: 'b' });
    expect(withoutFieldError(errors, 'note')).toBe(errors);
  });
});

describe('formErrorsOf', () => {
  const refusal = new ApiError('Dữ liệu không hợp lệ', {
    status: 422,
    issues: [
      { path: 'code', message: 'Mã đã tồn tại' },
      { path: 'code', message: 'Mã quá dài' },
      { path: 'uoms.1.factor', message: 'Hệ số phải lớn hơn 0' },
      { path: 'purchasePrice', message: 'Giá không hợp lệ' },
      { path: 'secret', message: 'Trường không được phép' },
    ],
  });

  it('places each issue under the field its path names', () => {
    expect(formErrorsOf(refusal)).toEqual({
      formError: 'Dữ liệu không hợp lệ',
      fieldErrors: {
        code: 'Mã đã tồn tại',
        'uoms.1.factor': 'Hệ số phải lớn hơn 0',
        purchasePrice: 'Giá không hợp lệ',
        secret: 'Trường không được phép',
      },
    });
  });

  it('maps renamed paths and adds issues for no field of the form to the message at the top', () => {
    const shown = formErrorsOf(refusal, {
      fields: (field) =>
        ['code', 'defaultPurchasePrice'].includes(field) || field.startsWith('uoms.'),
      paths: { purchasePrice: 'defaultPurchasePrice' },
    });
    expect(shown).toEqual({
      formError: 'Dữ liệu không hợp lệ\nTrường không được phép',
      fieldErrors: {
        code: 'Mã đã tồn tại',
        'uoms.1.factor': 'Hệ số phải lớn hơn 0',
        defaultPurchasePrice: 'Giá không hợp lệ',
      },
    });
    expect(formErrorsOf(refusal, { fields: ['name'] }).formError).toBe(
      [
        'Dữ liệu không hợp lệ',
        'Mã đã tồn tại',
        'Mã quá dài',
        'Hệ số phải lớn hơn 0',
        'Giá không hợp lệ',
        'Trường không được phép',
      ].join('\n'),
    );
  });

  it('takes the renaming alone as a function', () => {
    const shown = formErrorsOf(refusal, (path) => (path === 'purchasePrice' ? 'price' : path));
    expect(shown.fieldErrors['price']).toBe('Giá không hợp lệ');
    expect(shown.formError).toBe('Dữ liệu không hợp lệ');
  });

  it('shows any other failure as an unexpected error', () => {
    expect(formErrorsOf(new ApiError('Không kết nối được máy chủ'))).toEqual({
      formError: 'Không kết nối được máy chủ',
      fieldErrors: {},
    });
    expect(formErrorsOf(new TypeError('x is undefined'))).toEqual({
      formError: 'Đã có lỗi xảy ra',
      fieldErrors: {},
    });
  });
});
