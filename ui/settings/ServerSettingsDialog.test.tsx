import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { getApiUrl, setApiUrl, tokenStore } from '../core/api-client';
import { invokeCommand, isDesktopShell } from '../core/shell';
import { renderWithProviders } from '../core/test-render';
import { reloadProgram } from './server-address';
import { ServerSettingsButton, ServerSettingsDialog } from './ServerSettingsDialog';

vi.mock('../core/shell', () => ({
  isDesktopShell: vi.fn(),
  invokeCommand: vi.fn(),
}));

vi.mock('../core/api-client', async (importOriginal) => {
  const { normalizeApiUrl } = await importOriginal<typeof import('../core/api-client')>();
  let current = '';
  return {
    normalizeApiUrl,
    getApiUrl: vi.fn(() => current),
    setApiUrl: vi.fn((text: string) => {
      current = normalizeApiUrl(text);
    }),
    tokenStore: { get: vi.fn(), set: vi.fn(), clear: vi.fn(() => Promise.resolve()) },
  };
});

// jsdom cannot reload a page, so the reload is observed instead.
vi.mock('./server-address', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./server-address')>()),
  reloadProgram: vi.fn(),
}));

const invoke = vi.mocked(invokeCommand);
const CURRENT = 'http://192.168.1.10:3000';

beforeEach(() => {
  vi.clearAllMocks();
  vi.mocked(isDesktopShell).mockReturnValue(true);
  invoke.mockResolvedValue(null);
  setApiUrl(CURRENT);
});

async function openDialog() {
  const user = userEvent.setup();
  const onClose = vi.fn();
  renderWithProviders(<ServerSettingsDialog opened onClose={onClose} />);
  const dialog = await screen.findByRole('dialog', { name: 'Cấu hình máy chủ' });
  const field = within(dialog).getByRole('textbox', { name: /Địa chỉ API/ });
  return { user, onClose, dialog, field };
}

describe('ServerSettingsDialog', () => {
  it('opens on the current address with the field focused', async () => {
    const { dialog, field } = await openDialog();

    expect(field).toHaveValue(CURRENT);
    await waitFor(() => expect(field).toHaveFocus());
    expect(within(dialog).getByText('Ví dụ: http://192.168.1.10:3000')).toBeInTheDocument();
    expect(
      within(dialog).getByText('Đổi máy chủ sẽ đăng xuất và tải lại ứng dụng.'),
    ).toBeInTheDocument();
  });

  it('saving the same address, written with a trailing "/", only closes', async () => {
    const { user, onClose, field } = await openDialog();

    await user.clear(field);
    await user.type(field, `${CURRENT}/{Enter}`);

    await waitFor(() => {
      expect(onClose).toHaveBeenCalledTimes(1);
    });
    expect(invoke).toHaveBeenCalledWith('set_api_url', { url: CURRENT });
    expect(tokenStore.clear).not.toHaveBeenCalled();
    expect(reloadProgram).not.toHaveBeenCalled();
  });

  it('saving another address signs out and reloads', async () => {
    const { user, onClose, dialog, field } = await openDialog();

    await user.clear(field);
    await user.type(field, 'HTTPS://kho.example.vn/');
    await user.click(within(dialog).getByRole('button', { name: 'Lưu' }));

    await waitFor(() => {
      expect(reloadProgram).toHaveBeenCalledTimes(1);
    });
    expect(invoke).toHaveBeenCalledWith('set_api_url', { url: 'HTTPS://kho.example.vn' });
    expect(getApiUrl()).toBe('HTTPS://kho.example.vn');
    expect(tokenStore.clear).toHaveBeenCalledTimes(1);
    expect(vi.mocked(tokenStore.clear).mock.invocationCallOrder[0]).toBeLessThan(
      vi.mocked(reloadProgram).mock.invocationCallOrder[0] ?? 0,
    );
    expect(onClose).not.toHaveBeenCalled();
  });

  it('shows a refused address under the field until the user types again', async () => {
    const { user, field } = await openDialog();

    await user.clear(field);
    await user.type(field, 'http://kho example.vn{Enter}');

    expect(field).toHaveAccessibleDescription(
      expect.stringContaining('Địa chỉ phải bắt đầu bằng http:// hoặc https://'),
    );
    expect(invoke).not.toHaveBeenCalled();

    await user.type(field, 'x');
    expect(
      screen.queryByText('Địa chỉ phải bắt đầu bằng http:// hoặc https://'),
    ).not.toBeInTheDocument();
  });

  it.each([
    ['with its message', 'Permission denied (os error 13)', 'Permission denied (os error 13)'],
    ['without a message', '', 'Không lưu được cấu hình'],
  ])('shows a failed save %s under the field and stays open', async (_c, failure, message) => {
    invoke.mockRejectedValue(failure);
    const { user, onClose, dialog, field } = await openDialog();

    await user.clear(field);
    await user.type(field, 'http://10.0.0.1:3000{Enter}');

    expect(await within(dialog).findByText(message)).toBeInTheDocument();
    expect(getApiUrl()).toBe(CURRENT);
    expect(onClose).not.toHaveBeenCalled();
    expect(reloadProgram).not.toHaveBeenCalled();
    expect(within(dialog).getByRole('button', { name: 'Huỷ' })).toBeEnabled();
  });

  it('cannot be closed while saving', async () => {
    let finishSave: (value: null) => void = () => undefined;
    invoke.mockImplementation(() => new Promise((resolve) => (finishSave = resolve)));
    const { user, onClose, dialog, field } = await openDialog();

    await user.type(field, '/{Enter}');
    const cancel = within(dialog).getByRole('button', { name: 'Huỷ' });
    await waitFor(() => expect(cancel).toBeDisabled());
    await user.keyboard('{Escape}');
    expect(onClose).not.toHaveBeenCalled();
    // The header's close button is gone, leaving only "Huỷ" and "Lưu".
    expect(within(dialog).getAllByRole('button')).toHaveLength(2);

    finishSave(null);
    await waitFor(() => {
      expect(onClose).toHaveBeenCalledTimes(1);
    });
  });
});

describe('ServerSettingsButton', () => {
  it('with a label opens the dialog from a text button', async () => {
    const user = userEvent.setup();
    renderWithProviders(<ServerSettingsButton label="Cấu hình máy chủ" />);

    await user.click(screen.getByRole('button', { name: 'Cấu hình máy chủ' }));
    expect(await screen.findByRole('dialog', { name: 'Cấu hình máy chủ' })).toBeInTheDocument();
  });

  it('without a label is an icon button named and tooltipped "Cấu hình máy chủ"', async () => {
    const user = userEvent.setup();
    renderWithProviders(<ServerSettingsButton />);

    const button = screen.getByRole('button', { name: 'Cấu hình máy chủ' });
    expect(button).toHaveTextContent('');
    await user.hover(button);
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Cấu hình máy chủ');
  });
});
