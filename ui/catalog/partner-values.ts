import { codeRule } from '../core/form';
import type { Partner, PartnerBody } from './api';

// The partner dialog's values, their rules and the request body.

export interface PartnerValues {
  code: string;
  name: string;
  isSupplier: boolean;
  isCustomer: boolean;
  taxCode: string;
  phone: string;
  contactName: string;
  email: string;
  address: string;
  bankAccount: string;
  representative: string;
  representativeTitle: string;
  /** A number, or '' when empty; a field that cannot hold the text as a number keeps it. */
  paymentDays: number | string;
  note: string;
  isActive: boolean;
}

/** The rights that decide what a user may do with partners. */
export interface PartnerRights {
  supplier: boolean;
  customer: boolean;
}

/** A partner may be edited only by a user who may write every type it has. */
export function mayEditPartner(
  partner: Pick<Partner, 'isSupplier' | 'isCustomer'>,
  rights: PartnerRights,
): boolean {
  return (!partner.isSupplier || rights.supplier) && (!partner.isCustomer || rights.customer);
}

/**
 * A new partner starts as a supplier for users who may write suppliers, and
 * as a customer only for users who may write customers but not suppliers.
 */
export function emptyPartnerValues(rights: PartnerRights): PartnerValues {
  return {
    code: '',
    name: '',
    isSupplier: rights.supplier,
    isCustomer: !rights.supplier && rights.customer,
    taxCode: '',
    phone: '',
    contactName: '',
    email: '',
    address: '',
    bankAccount: '',
    representative: '',
    representativeTitle: '',
    paymentDays: '',
    note: '',
    isActive: true,
  };
}

export function partnerValues(partner: Partner): PartnerValues {
  return {
    code: partner.code,
    name: partner.name,
    isSupplier: partner.isSupplier,
    isCustomer: partner.isCustomer,
    taxCode: partner.taxCode ?? '',
    phone: partner.phone ?? '',
    contactName: partner.contactName ?? '',
    email: partner.email ?? '',
    address: partner.address ?? '',
    bankAccount: partner.bankAccount ?? '',
    representative: partner.representative ?? '',
    representativeTitle: partner.representativeTitle ?? '',
    paymentDays: partner.paymentDays ?? '',
    note: partner.note ?? '',
    isActive: partner.isActive,
  };
}

const MAX_PAYMENT_DAYS = 3650;

function paymentDaysMessage(value: number | string): string | null {
  const text = String(value).trim();
  if (text === '') return null;
  if (!/^-?\d+$/.test(text)) return 'Nhập số nguyên';
  const days = Number(text);
  if (days < 0) return 'Không được âm';
  if (days > MAX_PAYMENT_DAYS) return 'Tối đa 3650 ngày';
  return null;
}

/** Messages of the failing fields, by body path. */
export function validatePartner(values: PartnerValues): Record<string, string> {
  const errors: Record<string, string> = {};
  const code = codeRule(values.code);
  if (code !== null) errors['code'] = code;
  if (values.name.trim() === '') errors['name'] = 'Nhập tên đối tác';
  const days = paymentDaysMessage(values.paymentDays);
  if (days !== null) errors['paymentDays'] = days;
  if (!values.isSupplier && !values.isCustomer) {
    errors['isSupplier'] = 'Chọn ít nhất một loại đối tác';
  }
  return errors;
}

/**
 * The request body. Texts go as typed, empty ones as empty texts; the payment
 * term goes even when the supplier box was unticked after it was typed, and a
 * new partner is always in use.
 */
export function partnerBody(values: PartnerValues, existing: boolean): PartnerBody {
  const days = String(values.paymentDays).trim();
  return {
    code: values.code,
    name: values.name,
    isSupplier: values.isSupplier,
    isCustomer: values.isCustomer,
    taxCode: values.taxCode,
    address: values.address,
    contactName: values.contactName,
    phone: values.phone,
    email: values.email,
    bankAccount: values.bankAccount,
    representative: values.representative,
    representativeTitle: values.representativeTitle,
    note: values.note,
    isActive: existing ? values.isActive : true,
    paymentDays: days === '' ? null : Number(days),
  };
}
