import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { setApiUrl } from './api-client';
import { companyKeys, useCompany, useCompanyLogo, type Company } from './company';
import { installFakeFetch } from './fake-fetch';
import { createQueryClient } from './query';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

const COMPANY: Company = {
  name: 'Công ty TNHH Minh Phát',
  taxCode: '0312345678',
  address: null,
  phone: null,
  fax: null,
  website: null,
  email: null,
  bankAccount: null,
  representative: null,
  representativeTitle: null,
  city: 'TP. Hồ Chí Minh',
  expiryAlertDays: 45,
  quoteValidityDays: 15,
  defaultContractTerms: null,
  defaultSalesContractTerms: null,
  hasLogo: true,
  logoUpdatedAt: '2025-03-05T02:07:03Z',
};

let client: QueryClient;

function wrapper({ children }: { children: ReactNode }) {
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

const callsTo = (mock: ReturnType<typeof installFakeFetch>, path: string) =>
  mock.mock.calls.filter(([url]) => new URL(url as string).pathname === path).length;

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  setApiUrl('http://127.0.0.1:3000');
  client = createQueryClient({ onFailure: () => undefined });
});

afterEach(() => {
  client.clear();
  vi.useRealTimers();
});

describe('useCompany', () => {
  it('is undefined while loading, then reads the record once for five minutes', async () => {
    const fetchMock = installFakeFetch({ 'GET company': { json: COMPANY } });
    const first = renderHook(useCompany, { wrapper });
    expect(first.result.current).toBeUndefined();
    await waitFor(() => {
      expect(first.result.current?.expiryAlertDays).toBe(45);
    });
    first.unmount();

    // Another screen opening four minutes later reuses the record.
    await act(() => vi.advanceTimersByTimeAsync(240_000));
    const second = renderHook(useCompany, { wrapper });
    expect(second.result.current?.name).toBe('Công ty TNHH Minh Phát');
    expect(callsTo(fetchMock, '/company')).toBe(1);
    second.unmount();

    // Past five minutes the next screen asks again.
    await act(() => vi.advanceTimersByTimeAsync(61_000));
    renderHook(useCompany, { wrapper });
    await waitFor(() => {
      expect(callsTo(fetchMock, '/company')).toBe(2);
    });
  });

  it('stays undefined when the read fails', async () => {
    installFakeFetch({ 'GET company': { status: 403, json: { message: 'Không có quyền' } } });
    const { result } = renderHook(useCompany, { wrapper });
    await waitFor(() => {
      expect(client.getQueryState(companyKeys.record)?.status).toBe('error');
    });
    expect(result.current).toBeUndefined();
  });
});

describe('useCompanyLogo', () => {
  it('never asks for an image when the company has no logo', async () => {
    const fetchMock = installFakeFetch({
      'GET company': { json: { ...COMPANY, hasLogo: false, logoUpdatedAt: null } },
    });
    const { result } = renderHook(useCompanyLogo, { wrapper });
    await waitFor(() => {
      expect(callsTo(fetchMock, '/company')).toBe(1);
    });
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(result.current).toBeNull();
    expect(callsTo(fetchMock, '/company/logo')).toBe(0);
  });

  it('fetches the image again for a new logoUpdatedAt and reuses it for the same one', async () => {
    let image = 'data:image/png;base64,AAAA';
    const fetchMock = installFakeFetch({
      'GET company': { json: COMPANY },
      'GET company/logo': () => ({ json: { dataUrl: image } }),
    });
    const { result } = renderHook(useCompanyLogo, { wrapper });
    expect(result.current).toBeNull();
    await waitFor(() => {
      expect(result.current).toBe('data:image/png;base64,AAAA');
    });

    // The record read again with the same time keeps the cached image.
    act(() => {
      client.setQueryData(companyKeys.record, { ...COMPANY, name: 'Tên mới' });
    });
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(callsTo(fetchMock, '/company/logo')).toBe(1);

    image = 'data:image/png;base64,BBBB';
    act(() => {
      client.setQueryData(companyKeys.record, {
        ...COMPANY,
        logoUpdatedAt: '2025-04-01T08:00:00Z',
      });
    });
    await waitFor(() => {
      expect(result.current).toBe('data:image/png;base64,BBBB');
    });
    expect(callsTo(fetchMock, '/company/logo')).toBe(2);
  });
});
