import { Text } from '@mantine/core';
import type { MouseEvent } from 'react';

import { APP_TITLE } from '../core/app-identity';
import { isDesktopShell, shellWindow } from '../core/shell';
import { AppLogo } from './AppLogo';
import { isMacOS } from './mac-os';
import { WindowControls } from './WindowControls';

/** Layer of the title bar: above the page, below dialogs and notifications. */
const TITLE_BAR_LAYER = 150;

const ignore = (): undefined => undefined;

// Presses on these keep their own meaning instead of moving the window.
const INTERACTIVE = 'button, a, input, select, textarea, [role="button"]';

/**
 * The title bar of the frameless window on screens without the frame header
 * (loading and sign-in). The whole bar moves the window; a double click
 * maximises or restores it.
 *
 * The desktop shell's web view has no CSS drag regions, so the bar asks the
 * shell to start the move itself on a press of the primary button.
 */
export function FloatingTitleBar() {
  if (!isDesktopShell()) return null;
  const mac = isMacOS();
  const height = mac ? 56 : 32;

  const onMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const target = event.target;
    // React also delivers presses from portals (tooltips, resize handles)
    // rendered by the bar's children; only presses on the bar itself count.
    if (!(target instanceof Element) || !event.currentTarget.contains(target)) return;
    if (target.closest(INTERACTIVE)) return;
    event.preventDefault();
    // The second press of a double click toggles the maximised state. It is
    // recognised here rather than by a dblclick listener because the native
    // move started by the first press may swallow the click that follows it.
    if (event.detail >= 2) {
      void shellWindow.toggleMaximize().catch(ignore);
    } else {
      void shellWindow.startDrag().catch(ignore);
    }
  };

  return (
    <div
      data-testid="floating-title-bar"
      onMouseDown={onMouseDown}
      style={{
        position: 'fixed',
        top: 0,
        left: 0,
        right: 0,
        height,
        zIndex: TITLE_BAR_LAYER,
        display: 'flex',
        alignItems: 'center',
        userSelect: 'none',
        WebkitUserSelect: 'none',
      }}
    >
      <div
        style={{
          flex: 1,
          minWidth: 0,
          height: '100%',
          display: 'flex',
          alignItems: 'center',
          gap: 6,
          paddingLeft: mac ? 80 : 12,
        }}
      >
        <AppLogo height={16} />
        <Text size="xs" c="var(--app-muted)" truncate>
          {APP_TITLE}
        </Text>
      </div>
      <WindowControls height={height} />
    </div>
  );
}
