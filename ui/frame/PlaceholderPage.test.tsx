import { screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { API_URL_STORAGE_KEY } from '../core/api-url';
import { renderWithProviders } from '../core/test-render';
import { PlaceholderPage } from './PlaceholderPage';

const UP = 'Máy chủ: đang hoạt động';
const DOWN = 'Máy chủ: không kết nối được';

const jsonAnswer = (body: unknown) =>
  Promise.resolve(
    new Response(JSON.stringify(body), { headers: { 'Content-Type': 'application/json' } }),
  );

describe('PlaceholderPage', () => {
  it.each<[string, () => Promise<Response>, string]>([
    ['ok is true', () => jsonAnswer({ ok: true }), UP],
    ['ok is false', () => jsonAnswer({ ok: false }), DOWN],
    ['the body is not JSON', () => Promise.resolve(new Response('Bad Gateway')), DOWN],
    ['the network fails', () => Promise.reject(new TypeError('Failed to fetch')), DOWN],
  ])('shows the server status when %s', async (_case, answer, expected) => {
    vi.stubGlobal('fetch', vi.fn().mockImplementation(answer));
    renderWithProviders(<PlaceholderPage />);

    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Tavelo - Quản lý kho');
    await vi.waitFor(() => expect(screen.getByTestId('server-status')).toHaveTextContent(expected));
  });

  it('checks the address stored by the user', async () => {
    const fetchMock = vi.fn().mockImplementation(() => jsonAnswer({ ok: true }));
    vi.stubGlobal('fetch', fetchMock);
    window.localStorage.setItem(API_URL_STORAGE_KEY, 'http://10.1.2.3:8080/');
    renderWithProviders(<PlaceholderPage />);

    await vi.waitFor(() => expect(screen.getByTestId('server-status')).toHaveTextContent(UP));
    expect(fetchMock).toHaveBeenCalledWith('http://10.1.2.3:8080/health', expect.anything());
    expect(screen.getByText('http://10.1.2.3:8080')).toBeInTheDocument();
  });
});
