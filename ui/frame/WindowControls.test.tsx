import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { isDesktopShell, shellWindow } from '../core/shell';
import { renderWithProviders } from '../core/test-render';
import { WindowControls } from './WindowControls';

const events = vi.hoisted(() => new Map<string, Set<() => void>>());

vi.mock('../core/shell', () => ({
  isDesktopShell: vi.fn(),
  onShellEvent: (name: string, handler: () => void) => {
    const set = events.get(name) ?? new Set();
    events.set(name, set);
    set.add(handler);
    return () => set.delete(handler);
  },
  shellWindow: {
    minimize: vi.fn(() => Promise.resolve(null)),
    toggleMaximize: vi.fn(() => Promise.resolve(null)),
    isMaximized: vi.fn(() => Promise.resolve(null)),
    close: vi.fn(() => Promise.resolve(null)),
    startDrag: vi.fn(() => Promise.resolve(null)),
    startResize: vi.fn(() => Promise.resolve(null)),
  },
}));

const WINDOWS_AGENT = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)';

function emit(name: string) {
  act(() => {
    for (const handler of events.get(name) ?? []) handler();
  });
}

const handles = () => document.querySelectorAll('[data-resize-direction]');

beforeEach(() => {
  vi.clearAllMocks();
  events.clear();
  vi.mocked(isDesktopShell).mockReturnValue(true);
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(WINDOWS_AGENT);
  vi.mocked(shellWindow.isMaximized).mockResolvedValue(false);
});

describe('WindowControls', () => {
  it.each([
    ['Thu nhỏ', 'minimize'],
    ['Phóng to', 'toggleMaximize'],
    ['Đóng', 'close'],
  ] as const)('"%s" is named, tooltipped and calls %s', async (label, operation) => {
    const user = userEvent.setup();
    renderWithProviders(<WindowControls height={56} />);

    const button = screen.getByRole('button', { name: label });
    await user.hover(button);
    expect(await screen.findByRole('tooltip')).toHaveTextContent(label);
    await user.click(button);
    expect(shellWindow[operation]).toHaveBeenCalledTimes(1);
  });

  it('follows the maximised state after every resize and hides the resize handles', async () => {
    renderWithProviders(<WindowControls />);
    await waitFor(() => {
      expect(shellWindow.isMaximized).toHaveBeenCalledTimes(1);
    });
    expect(screen.getByRole('button', { name: 'Phóng to' })).toBeInTheDocument();
    expect(handles()).toHaveLength(8);

    vi.mocked(shellWindow.isMaximized).mockResolvedValue(true);
    emit('window-resized');
    expect(await screen.findByRole('button', { name: 'Khôi phục' })).toBeInTheDocument();
    expect(handles()).toHaveLength(0);

    vi.mocked(shellWindow.isMaximized).mockResolvedValue(false);
    emit('window-resized');
    expect(await screen.findByRole('button', { name: 'Phóng to' })).toBeInTheDocument();
    expect(handles()).toHaveLength(8);
  });

  it('starts the matching resize on a primary press of each handle', () => {
    renderWithProviders(<WindowControls />);

    for (const handle of handles()) {
      fireEvent.mouseDown(handle, { button: 2 });
      fireEvent.mouseDown(handle, { button: 0 });
    }

    expect(
      vi
        .mocked(shellWindow.startResize)
        .mock.calls.map(([d]) => d)
        .sort(),
    ).toEqual([
      'East',
      'North',
      'NorthEast',
      'NorthWest',
      'South',
      'SouthEast',
      'SouthWest',
      'West',
    ]);
    expect(shellWindow.startDrag).not.toHaveBeenCalled();
  });

  it.each([
    ['outside the desktop shell', false, WINDOWS_AGENT],
    ['on macOS', true, 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15'],
  ])('draws nothing %s', (_case, shell, agent) => {
    vi.mocked(isDesktopShell).mockReturnValue(shell);
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
    renderWithProviders(<WindowControls />);

    expect(screen.queryAllByRole('button')).toHaveLength(0);
    expect(handles()).toHaveLength(0);
    expect(shellWindow.isMaximized).not.toHaveBeenCalled();
  });
});
