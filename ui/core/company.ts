import { queryOptions, useQuery } from '@tanstack/react-query';

import { callApi } from './api-client';

/**
 * A contract terms document as the server stores it. Its structure belongs to
 * the contract screens; everything else only passes it along.
 */
export type TermsDocument = Record<string, unknown>;

/** The company that uses the system, as GET company returns it. */
export interface Company {
  name: string;
  taxCode: string | null;
  address: string | null;
  phone: string | null;
  fax: string | null;
  website: string | null;
  email: string | null;
  bankAccount: string | null;
  representative: string | null;
  representativeTitle: string | null;
  city: string | null;
  expiryAlertDays: number;
  quoteValidityDays: number;
  defaultContractTerms: TermsDocument | null;
  defaultSalesContractTerms: TermsDocument | null;
  hasLogo: boolean;
  logoUpdatedAt: string | null;
}

/** Days before expiry that flag a lot while the company record is not known yet. */
export const DEFAULT_EXPIRY_ALERT_DAYS = 30;

/** Days a printed quotation stays valid while the company record is not known yet. */
export const DEFAULT_QUOTE_VALIDITY_DAYS = 15;

/**
 * The company record and its logo change rarely, so any screen may reuse what
 * was read in the last five minutes instead of the usual thirty seconds.
 */
export const COMPANY_FRESH_MS = 300_000;

/**
 * Cache keys of the company data. The logo lives under a key of its own, so
 * that marking the record stale after a save does not fetch an unchanged image
 * again; each image is kept under the time its logo was stored, so a new logo
 * is a new key and the old image is never shown for it.
 */
export const companyKeys = {
  record: ['company'] as const,
  logos: ['company/logo'] as const,
  logo: (logoUpdatedAt: string | null) => ['company/logo', logoUpdatedAt ?? ''] as const,
};

export function companyQuery() {
  return queryOptions({
    queryKey: companyKeys.record,
    queryFn: ({ signal }) => callApi<Company>('GET', 'company', { signal }),
    staleTime: COMPANY_FRESH_MS,
  });
}

interface LogoAnswer {
  dataUrl: string;
}

export function companyLogoQuery(logoUpdatedAt: string | null) {
  return queryOptions({
    queryKey: companyKeys.logo(logoUpdatedAt),
    queryFn: async ({ signal }) => {
      const answer = await callApi<LogoAnswer>('GET', 'company/logo', { signal });
      return answer.dataUrl;
    },
    staleTime: COMPANY_FRESH_MS,
  });
}

/** The company record; undefined while it loads or when reading it failed. */
export function useCompany(): Company | undefined {
  return useQuery(companyQuery()).data;
}

/**
 * The company logo as a data URL; null when the company has no logo or the
 * image has not arrived yet. The image is asked for only when the record says
 * a logo is stored.
 */
export function useCompanyLogo(): string | null {
  const company = useCompany();
  const hasLogo = company?.hasLogo === true;
  const logo = useQuery({
    ...companyLogoQuery(company?.logoUpdatedAt ?? null),
    enabled: hasLogo,
  });
  return hasLogo ? (logo.data ?? null) : null;
}
