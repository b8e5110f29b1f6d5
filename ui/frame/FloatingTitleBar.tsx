import { Text } from '@mantine/core';

import { APP_TITLE } from '../core/app-identity';
import { isDesktopShell } from '../core/shell';
import { AppLogo } from './AppLogo';
import { isMacOS } from './mac-os';
import { moveWindowFromPress } from './window-move';
import { WindowControls } from './WindowControls';

/** Layer of the title bar: above the page, below dialogs and notifications. */
const TITLE_BAR_LAYER = 150;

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

  return (
    <div
      data-testid="floating-title-bar"
      onMouseDown={moveWindowFromPress}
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
