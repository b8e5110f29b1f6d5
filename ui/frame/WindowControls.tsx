import { Portal, Tooltip } from '@mantine/core';
import { useEffect, useState, type CSSProperties, type MouseEvent, type ReactNode } from 'react';

import { isDesktopShell, onShellEvent, shellWindow, type ResizeDirection } from '../core/shell';
import { isMacOS } from './mac-os';
import './window-controls.css';

export interface WindowControlsProps {
  /** Height of the bar the controls sit in; each button is as high as the bar. */
  height?: number;
}

const EDGE = 4;
const CORNER = 8;

// Edge strips leave the corners free, so that each corner square alone
// decides the diagonal resize there.
const RESIZE_HANDLES: readonly { direction: ResizeDirection; style: CSSProperties }[] = [
  {
    direction: 'North',
    style: { top: 0, left: CORNER, right: CORNER, height: EDGE, cursor: 'n-resize' },
  },
  {
    direction: 'South',
    style: { bottom: 0, left: CORNER, right: CORNER, height: EDGE, cursor: 's-resize' },
  },
  {
    direction: 'East',
    style: { right: 0, top: CORNER, bottom: CORNER, width: EDGE, cursor: 'e-resize' },
  },
  {
    direction: 'West',
    style: { left: 0, top: CORNER, bottom: CORNER, width: EDGE, cursor: 'w-resize' },
  },
  {
    direction: 'NorthEast',
    style: { top: 0, right: 0, width: CORNER, height: CORNER, cursor: 'ne-resize' },
  },
  {
    direction: 'NorthWest',
    style: { top: 0, left: 0, width: CORNER, height: CORNER, cursor: 'nw-resize' },
  },
  {
    direction: 'SouthEast',
    style: { bottom: 0, right: 0, width: CORNER, height: CORNER, cursor: 'se-resize' },
  },
  {
    direction: 'SouthWest',
    style: { bottom: 0, left: 0, width: CORNER, height: CORNER, cursor: 'sw-resize' },
  },
];

/** Layer of the resize handles: above everything else in the window. */
const HANDLE_LAYER = 1000;

// A window command can only fail when the shell is going away; there is
// nothing useful to tell the user then, so such failures are dropped.
const ignore = (): undefined => undefined;

/**
 * Minimise, maximise or restore, and close buttons for the frameless main
 * window, with the invisible handles that let the user resize it. Nothing is
 * drawn outside the desktop shell or on macOS, whose own buttons stay in use.
 */
export function WindowControls({ height = 32 }: WindowControlsProps) {
  if (!isDesktopShell() || isMacOS()) return null;
  return <ShellWindowControls height={height} />;
}

function ShellWindowControls({ height }: { height: number }) {
  const maximized = useIsMaximized();
  const toggleLabel = maximized ? 'Khôi phục' : 'Phóng to';

  return (
    <>
      <div className="tk-window-controls" style={{ height }}>
        <ControlButton label="Thu nhỏ" onClick={() => void shellWindow.minimize().catch(ignore)}>
          <MinimizeGlyph />
        </ControlButton>
        <ControlButton
          label={toggleLabel}
          onClick={() => void shellWindow.toggleMaximize().catch(ignore)}
        >
          {maximized ? <RestoreGlyph /> : <MaximizeGlyph />}
        </ControlButton>
        <ControlButton label="Đóng" danger onClick={() => void shellWindow.close().catch(ignore)}>
          <CloseGlyph />
        </ControlButton>
      </div>
      {!maximized && <ResizeHandles />}
    </>
  );
}

/**
 * The window's maximised state, read when the controls appear and again after
 * every resize, since the user can also maximise through the system (a double
 * click on the title bar, a keyboard shortcut, window snapping).
 */
function useIsMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let active = true;
    let latest = 0;
    const refresh = () => {
      // Answers may overtake each other; only the newest question counts.
      const question = ++latest;
      shellWindow.isMaximized().then((value) => {
        if (active && question === latest) setMaximized(value);
      }, ignore);
    };
    refresh();
    const unsubscribe = onShellEvent('window-resized', refresh);
    return () => {
      active = false;
      unsubscribe();
    };
  }, []);

  return maximized;
}

interface ControlButtonProps {
  label: string;
  danger?: boolean;
  onClick: () => void;
  children: ReactNode;
}

function ControlButton({ label, danger = false, onClick, children }: ControlButtonProps) {
  return (
    <Tooltip label={label} openDelay={400}>
      <button
        type="button"
        aria-label={label}
        className="tk-window-button"
        data-close={danger || undefined}
        onClick={onClick}
      >
        {children}
      </button>
    </Tooltip>
  );
}

/**
 * The resize handles lie in a portal on the document body so that they stay
 * above dialogs and overlays, whatever bar the controls are placed in.
 */
function ResizeHandles() {
  const startResize = (direction: ResizeDirection) => (event: MouseEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    // The press must not also reach the title bar, which would start a move.
    event.stopPropagation();
    void shellWindow.startResize(direction).catch(ignore);
  };

  return (
    <Portal>
      {RESIZE_HANDLES.map(({ direction, style }) => (
        <div
          key={direction}
          aria-hidden
          data-resize-direction={direction}
          style={{ position: 'fixed', zIndex: HANDLE_LAYER, ...style }}
          onMouseDown={startResize(direction)}
        />
      ))}
    </Portal>
  );
}

function Glyph({ children }: { children: ReactNode }) {
  return (
    <svg
      width="10"
      height="10"
      viewBox="0 0 10 10"
      fill="none"
      stroke="currentColor"
      strokeWidth="1"
      aria-hidden
      focusable="false"
      shapeRendering="crispEdges"
    >
      {children}
    </svg>
  );
}

function MinimizeGlyph() {
  return (
    <Glyph>
      <path d="M0 5.5h10" />
    </Glyph>
  );
}

function MaximizeGlyph() {
  return (
    <Glyph>
      <rect x="0.5" y="0.5" width="9" height="9" />
    </Glyph>
  );
}

function RestoreGlyph() {
  return (
    <Glyph>
      <rect x="0.5" y="2.5" width="7" height="7" />
      <path d="M2.5 2.5v-2h7v7h-2" />
    </Glyph>
  );
}

function CloseGlyph() {
  return (
    <Glyph>
      <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" shapeRendering="geometricPrecision" />
    </Glyph>
  );
}
