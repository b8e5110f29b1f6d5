import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { isDesktopShell, shellWindow } from '../core/shell';
import { renderWithProviders } from '../core/test-render';
import { FloatingTitleBar } from './FloatingTitleBar';

vi.mock('../core/shell', () => ({
  isDesktopShell: vi.fn(),
  onShellEvent: () => () => undefined,
  shellWindow: {
    minimize: vi.fn(() => Promise.resolve(null)),
    toggleMaximize: vi.fn(() => Promise.resolve(null)),
    isMaximized: vi.fn(() => Promise.resolve(null)),
    close: vi.fn(() => Promise.resolve(null)),
    startDrag: vi.fn(() => Promise.resolve(null)),
    startResize: vi.fn(() => Promise.resolve(null)),
  },
}));

const MAC_AGENT = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15';

beforeEach(() => {
  vi.clearAllMocks();
  vi.mocked(isDesktopShell).mockReturnValue(true);
  vi.mocked(shellWindow.isMaximized).mockResolvedValue(false);
});

describe('FloatingTitleBar', () => {
  it('moves the window from anywhere on the bar except its buttons', () => {
    renderWithProviders(<FloatingTitleBar />);
    const bar = screen.getByTestId('floating-title-bar');

    fireEvent.mouseDown(screen.getByText('Tavelo - Quản lý kho'), { button: 0, detail: 1 });
    fireEvent.mouseDown(bar, { button: 0, detail: 1 });
    fireEvent.mouseDown(bar, { button: 2, detail: 1 });
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Đóng' }), { button: 0, detail: 1 });

    expect(shellWindow.startDrag).toHaveBeenCalledTimes(2);
    expect(shellWindow.toggleMaximize).not.toHaveBeenCalled();
  });

  it('toggles maximise on the second press of a double click', () => {
    renderWithProviders(<FloatingTitleBar />);
    const bar = screen.getByTestId('floating-title-bar');

    fireEvent.mouseDown(bar, { button: 0, detail: 1 });
    fireEvent.mouseDown(bar, { button: 0, detail: 2 });

    expect(shellWindow.startDrag).toHaveBeenCalledTimes(1);
    expect(shellWindow.toggleMaximize).toHaveBeenCalledTimes(1);
  });

  it('is 32 px high with the window buttons, and 56 px without them on macOS', () => {
    const { unmount } = renderWithProviders(<FloatingTitleBar />);
    expect(screen.getByTestId('floating-title-bar')).toHaveStyle({ height: '32px' });
    expect(screen.getAllByRole('button')).toHaveLength(3);
    unmount();

    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(MAC_AGENT);
    renderWithProviders(<FloatingTitleBar />);
    expect(screen.getByTestId('floating-title-bar')).toHaveStyle({ height: '56px' });
    expect(screen.queryAllByRole('button')).toHaveLength(0);
  });

  it('is not drawn outside the desktop shell', () => {
    vi.mocked(isDesktopShell).mockReturnValue(false);
    renderWithProviders(<FloatingTitleBar />);
    expect(screen.queryByTestId('floating-title-bar')).not.toBeInTheDocument();
  });
});
