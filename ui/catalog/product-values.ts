import { decimalText, parseDecimal, type Decimal } from '../core/decimal';
import { codeRule } from '../core/form';
import { formatQty } from '../core/format';
import type { Product, ProductBody, VatType } from './api';

// The product form's values, how they are read from a stored product, checked
// and turned into the request body, and where the server's complaints go.

/** What a number field holds: a number, a text the field could not hold as a number, or ''. */
export type NumberValue = number | string;

export interface UomRowValues {
  /** Identifies the row on screen only; never sent. */
  key: number;
  /** The chosen unit's id as text, '' while none is chosen. */
  uomId: string;
  factor: NumberValue;
}

export interface ProductFormValues {
  code: string;
  name: string;
  origin: string;
  packing: string;
  groupId: string;
  baseUomId: string;
  trackLot: boolean;
  vat: string;
  minStock: NumberValue;
  purchasePrice: NumberValue;
  salePrice: NumberValue;
  isActive: boolean;
  uoms: UomRowValues[];
}

export const VAT_CHOICES: readonly { value: string; label: string }[] = [
  { value: 'none', label: 'Không' },
  { value: 'kct', label: 'KCT' },
  { value: 'rate:0', label: '0%' },
  { value: 'rate:5', label: '5%' },
  { value: 'rate:8', label: '8%' },
  { value: 'rate:10', label: '10%' },
];

/**
 * The VAT choice key of a stored treatment. A rate loads as its number, so a
 * stored 8.00 is the choice "8%"; a rate that is none of the choices keeps its
 * own key and is sent back unchanged.
 */
export function vatKeyOf(type: VatType, rate: string | null): string {
  if (type !== 'rate') return type;
  const value = parseDecimal(rate);
  return `rate:${value ? decimalText(value) : (rate ?? '')}`;
}

/** The treatment a VAT choice key stands for. */
export function vatOfKey(key: string): { type: VatType; rate: string | null } {
  if (key.startsWith('rate:')) return { type: 'rate', rate: key.slice('rate:'.length) };
  return { type: key === 'kct' ? 'kct' : 'none', rate: null };
}

/** The VAT label of the product list: "Không", "KCT" or the rate, as in 8%. */
export function vatLabel(type: VatType, rate: string | null | undefined): string {
  if (type === 'none') return 'Không';
  if (type === 'kct') return 'KCT';
  return `${formatQty(rate ?? '', 0)}%`;
}

const numberOrEmpty = (text: string | null | undefined): NumberValue => text ?? '';

let nextRowKey = 1;

/** A fresh row key, unique for the lifetime of the page. */
export function newRowKey(): number {
  return nextRowKey++;
}

export function emptyProductValues(): ProductFormValues {
  return {
    code: '',
    name: '',
    origin: '',
    packing: '',
    groupId: '',
    baseUomId: '',
    trackLot: false,
    vat: 'none',
    minStock: '',
    purchasePrice: '',
    salePrice: '',
    isActive: true,
    uoms: [],
  };
}

/**
 * The form values of a stored product. Decimal texts stay texts, so that a
 * value the user does not touch is sent back exactly as it was read.
 */
export function productValues(product: Product): ProductFormValues {
  return {
    code: product.code,
    name: product.name,
    origin: product.origin ?? '',
    packing: product.packing ?? '',
    groupId: product.groupId === null ? '' : String(product.groupId),
    baseUomId: String(product.baseUomId),
    trackLot: product.trackLot,
    vat: vatKeyOf(product.defaultVatType, product.defaultVatRate),
    minStock: numberOrEmpty(product.minStock),
    purchasePrice: numberOrEmpty(product.defaultPurchasePrice),
    salePrice: numberOrEmpty(product.defaultSalePrice),
    isActive: product.isActive,
    uoms: product.uoms.map((uom) => ({
      key: newRowKey(),
      uomId: String(uom.uomId),
      factor: uom.factor,
    })),
  };
}

/** Whether two sets of values differ in anything that would be sent. */
export function productValuesDiffer(a: ProductFormValues, b: ProductFormValues): boolean {
  const comparable = (v: ProductFormValues) => ({
    ...v,
    minStock: String(v.minStock),
    purchasePrice: String(v.purchasePrice),
    salePrice: String(v.salePrice),
    uoms: v.uoms.map((row) => [row.uomId, String(row.factor)]),
  });
  return JSON.stringify(comparable(a)) !== JSON.stringify(comparable(b));
}

const isEmpty = (value: NumberValue) => typeof value === 'string' && value.trim() === '';

/** The number a field holds, or undefined when it is empty or unreadable. */
function numberOf(value: NumberValue): Decimal | undefined {
  return parseDecimal(value);
}

/** Empty, or a readable number not below zero. */
function optionalAmountValid(value: NumberValue): boolean {
  if (isEmpty(value)) return true;
  const number = numberOf(value);
  return number?.isNegative() === false;
}

function factorValid(value: NumberValue): boolean {
  const number = numberOf(value);
  return number?.greaterThan(0) === true;
}

/** A field's number as the plain decimal text the server reads, null when empty. */
function optionalDecimal(value: NumberValue): string | null {
  const number = numberOf(value);
  return number ? decimalText(number) : null;
}

export const INVALID_NUMBER = 'Số không hợp lệ';

/** Messages of the failing fields, by field path; empty when the values may be sent. */
export function validateProduct(values: ProductFormValues): Record<string, string> {
  const errors: Record<string, string> = {};
  const code = codeRule(values.code);
  if (code !== null) errors['code'] = code;
  if (values.name.trim() === '') errors['name'] = 'Nhập tên hàng hóa';
  if (values.baseUomId === '') errors['baseUomId'] = 'Chọn ĐVT gốc';
  for (const field of ['minStock', 'purchasePrice', 'salePrice'] as const) {
    if (!optionalAmountValid(values[field])) errors[field] = INVALID_NUMBER;
  }
  values.uoms.forEach((row, index) => {
    if (row.uomId === '') errors[`uoms.${index}.uomId`] = 'Chọn ĐVT phụ';
    if (!factorValid(row.factor)) errors[`uoms.${index}.factor`] = 'Hệ số phải lớn hơn 0';
  });
  return errors;
}

export interface BodyOptions {
  /** Updating a stored product: only then is `isActive` sent. */
  existing: boolean;
  seesPurchasePrice: boolean;
  seesSalePrice: boolean;
}

const optionalText = (text: string) => (text.trim() === '' ? null : text.trim());

/**
 * The request body of valid values. Prices the user may not see are left out
 * entirely, so that the server keeps what it has stored.
 */
export function productBody(values: ProductFormValues, options: BodyOptions): ProductBody {
  const vat = vatOfKey(values.vat);
  // Members are written in the order the server documents them.
  return {
    code: values.code,
    name: values.name,
    origin: optionalText(values.origin),
    packing: optionalText(values.packing),
    groupId: values.groupId === '' ? null : Number(values.groupId),
    baseUomId: Number(values.baseUomId),
    trackLot: values.trackLot,
    defaultVatType: vat.type,
    defaultVatRate: vat.rate,
    minStock: optionalDecimal(values.minStock),
    ...(options.seesPurchasePrice
      ? { defaultPurchasePrice: optionalDecimal(values.purchasePrice) }
      : {}),
    ...(options.seesSalePrice ? { defaultSalePrice: optionalDecimal(values.salePrice) } : {}),
    ...(options.existing ? { isActive: values.isActive } : {}),
    uoms: values.uoms.map((row) => ({
      uomId: Number(row.uomId),
      factor: optionalDecimal(row.factor) ?? String(row.factor),
    })),
  };
}

const ISSUE_FIELDS: Readonly<Record<string, string>> = {
  defaultPurchasePrice: 'purchasePrice',
  defaultSalePrice: 'salePrice',
  defaultVatType: 'vat',
  defaultVatRate: 'vat',
};

/** The form field under which a complaint about a body path is shown. */
export function productIssueField(path: string): string {
  return ISSUE_FIELDS[path] ?? path;
}

const FIELDS = new Set([
  'code',
  'name',
  'origin',
  'packing',
  'groupId',
  'baseUomId',
  'trackLot',
  'vat',
  'minStock',
  'purchasePrice',
  'salePrice',
  'isActive',
]);

/** Whether the form has a place for messages about this field. */
export function isProductField(field: string): boolean {
  return FIELDS.has(field) || /^uoms\.\d+\.(uomId|factor)$/.test(field);
}
