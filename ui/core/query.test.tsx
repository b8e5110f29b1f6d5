import { notifications } from '@mantine/notifications';
import { QueryClientProvider, useQuery, type QueryClient } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { callApi, setApiUrl } from './api-client';
import { installFakeFetch, jsonResponse } from './fake-fetch';
import { createQueryClient, useDirectWrite, useTrackedWrite } from './query';

vi.mock('@mantine/notifications', () => ({ notifications: { show: vi.fn() } }));

let client: QueryClient;

function wrapper({ children }: { children: ReactNode }) {
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

const shown = () => vi.mocked(notifications.show).mock.calls.map(([n]) => [n.color, n.message]);

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  vi.mocked(notifications.show).mockClear();
  setApiUrl('http://127.0.0.1:3000');
  client = createQueryClient();
});

afterEach(() => {
  client.clear();
  vi.useRealTimers();
});

function useUsers() {
  return useQuery({
    queryKey: ['users'],
    queryFn: ({ signal }) => callApi('GET', 'users', { signal }),
  });
}

describe('reads through the result cache', () => {
  it('retries a server fault once, 1,000 ms later, then shows one red notification', async () => {
    const fetchMock = installFakeFetch({
      'GET users': { status: 500, json: { message: 'Lỗi máy chủ, vui lòng thử lại' } },
    });
    const { result } = renderHook(useUsers, { wrapper });
    await waitFor(() => {
      expect(fetchMock).toHaveBeenCalledTimes(1);
    });
    await act(() => vi.advanceTimersByTimeAsync(900));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(200));
    await waitFor(() => {
      expect(result.current.isError).toBe(true);
    });
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(shown()).toEqual([['red', 'Lỗi máy chủ, vui lòng thử lại']]);
  });

  it('retries an unreachable server once and shows its message', async () => {
    const fetchMock = installFakeFetch({ 'GET users': new TypeError('Failed to fetch') });
    const { result } = renderHook(useUsers, { wrapper });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await waitFor(() => {
      expect(result.current.isError).toBe(true);
    });
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(shown()).toEqual([['red', 'Không kết nối được máy chủ']]);
  });

  it.each([400, 403, 404, 422])('does not retry a %i refusal', async (status) => {
    const fetchMock = installFakeFetch({
      'GET users': { status, json: { message: 'Không tìm thấy' } },
    });
    const { result } = renderHook(useUsers, { wrapper });
    await waitFor(() => {
      expect(result.current.isError).toBe(true);
    });
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(shown()).toEqual([['red', 'Không tìm thấy']]);
  });

  it('shows nothing when the retry succeeds', async () => {
    let calls = 0;
    installFakeFetch({
      'GET users': () =>
        ++calls === 1 ? new TypeError('Failed to fetch') : jsonResponse({ rows: [] }),
    });
    const { result } = renderHook(useUsers, { wrapper });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await waitFor(() => {
      expect(result.current.data).toEqual({ rows: [] });
    });
    expect(shown()).toEqual([]);
  });

  it('shares a fresh result instead of fetching it again', async () => {
    const fetchMock = installFakeFetch({ 'GET users': { json: { rows: [] } } });
    const first = renderHook(useUsers, { wrapper });
    await waitFor(() => {
      expect(first.result.current.isSuccess).toBe(true);
    });
    await act(() => vi.advanceTimersByTimeAsync(29_000));
    const second = renderHook(useUsers, { wrapper });
    expect(second.result.current.data).toEqual({ rows: [] });
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});

describe('writes', () => {
  const save = () => callApi('PATCH', 'users/:id', { params: { id: 7 }, body: { fullName: 'A' } });

  it('a tracked write is not retried and shows one red notification', async () => {
    const fetchMock = installFakeFetch({
      'PATCH users/7': { status: 500, json: { message: 'Lỗi máy chủ, vui lòng thử lại' } },
    });
    const { result } = renderHook(() => useTrackedWrite({ write: save }), { wrapper });
    await act(() => result.current.mutateAsync().catch(() => undefined));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(shown()).toEqual([['red', 'Lỗi máy chủ, vui lòng thử lại']]);
    expect(result.current.error?.message).toBe('Lỗi máy chủ, vui lòng thử lại');
  });

  it('a direct write is not retried and leaves the failure to its screen', async () => {
    const fetchMock = installFakeFetch({ 'PATCH users/7': new TypeError('Failed to fetch') });
    const { result } = renderHook(() => useDirectWrite({ write: save }), { wrapper });
    await act(() => result.current.mutateAsync().catch(() => undefined));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(shown()).toEqual([]);
    expect(result.current.error?.message).toBe('Không kết nối được máy chủ');
  });

  it('after success fetches again what is on screen under the affected key prefixes only', async () => {
    const fetchMock = installFakeFetch({
      'GET users': { json: { rows: [] } },
      'GET warehouses': { json: { rows: [] } },
      'PATCH users/7': { json: { id: 7 } },
    });
    const users = renderHook(
      () => useQuery({ queryKey: ['users', { page: 1 }], queryFn: () => callApi('GET', 'users') }),
      { wrapper },
    );
    const warehouses = renderHook(
      () => useQuery({ queryKey: ['warehouses'], queryFn: () => callApi('GET', 'warehouses') }),
      { wrapper },
    );
    await waitFor(() => {
      expect(users.result.current.isSuccess && warehouses.result.current.isSuccess).toBe(true);
    });
    const { result } = renderHook(
      () => useTrackedWrite({ write: save, invalidates: [['users']] }),
      { wrapper },
    );
    await act(() => result.current.mutateAsync());
    const gets = () =>
      fetchMock.mock.calls.map(([url]) => url as string).filter((u) => !u.endsWith('/7'));
    await waitFor(() => {
      expect(gets().filter((u) => u.endsWith('/users'))).toHaveLength(2);
    });
    expect(gets().filter((u) => u.endsWith('/warehouses'))).toHaveLength(1);
  });
});
