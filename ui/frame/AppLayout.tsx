import { Badge, Burger, Button, NavLink, Text } from '@mantine/core';
import { IconLogout } from '@tabler/icons-react';
import { Link, useLocation } from '@tanstack/react-router';
import { useState, type ReactNode } from 'react';

import { APP_TITLE } from '../core/app-identity';
import { roleLabel } from '../core/permissions';
import { useAuth, type User } from '../core/session';
import { isDesktopShell } from '../core/shell';
import { ServerSettingsButton } from '../settings/ServerSettingsDialog';
import { AppLogo } from './AppLogo';
import './AppLayout.css';
import { isMacOS } from './mac-os';
import { isNavItemActive, visibleNavGroups, type NavGroup } from './nav-items';
import { moveWindowFromPress } from './window-move';
import { WindowControls } from './WindowControls';

const HEADER_HEIGHT = 56;

export interface AppLayoutProps {
  /** The signed-in user; the frame is only ever shown for one. */
  user: User;
  /** The current screen. */
  children: ReactNode;
}

/**
 * The frame around every screen of a signed-in user: the header with the
 * user, the server settings and sign-out, the role's navigation menu, and the
 * main area, which is the only part that scrolls.
 */
export function AppLayout({ user, children }: AppLayoutProps) {
  const { can, logout } = useAuth();
  const [leaving, setLeaving] = useState(false);
  // Only used below the breakpoint, where the menu covers the main area.
  const [menuOpen, setMenuOpen] = useState(false);
  const mac = isMacOS();
  const withWindowControls = isDesktopShell() && !mac;

  // Once the session has ended the route above draws nothing but the way to
  // the sign-in screen, so the button only has to end it.
  const signOut = () => {
    setLeaving(true);
    void logout();
  };

  return (
    <div className="tk-app">
      <header
        className="tk-app-header"
        data-mac={mac || undefined}
        data-window-controls={withWindowControls || undefined}
        data-testid="app-header"
        onMouseDown={moveWindowFromPress}
      >
        <Burger
          className="tk-app-burger"
          size="sm"
          opened={menuOpen}
          aria-label={menuOpen ? 'Đóng menu' : 'Mở menu'}
          aria-expanded={menuOpen}
          aria-controls="app-nav"
          onClick={() => {
            setMenuOpen((open) => !open);
          }}
        />
        <AppLogo height={28} />
        <Text className="tk-app-title" fw={700} size="lg">
          {APP_TITLE}
        </Text>
        <div className="tk-app-user">
          <Text className="tk-app-user-name" size="sm" fw={500} truncate>
            {user.fullName}
          </Text>
          <Badge variant="light" color="navy" style={{ flexShrink: 0 }}>
            {roleLabel(user.role)}
          </Badge>
        </div>
        <ServerSettingsButton />
        <Button
          variant="subtle"
          color="gray"
          leftSection={<IconLogout size={18} stroke={1.6} />}
          loading={leaving}
          onClick={signOut}
          style={{ flexShrink: 0 }}
        >
          Đăng xuất
        </Button>
        {withWindowControls && <WindowControls height={HEADER_HEIGHT} />}
      </header>
      <AppNav
        groups={visibleNavGroups(can)}
        open={menuOpen}
        onNavigate={() => {
          setMenuOpen(false);
        }}
      />
      <main id="app-main" data-scroll-restoration-id="app-main" className="tk-app-main">
        {children}
      </main>
    </div>
  );
}

interface AppNavProps {
  groups: readonly NavGroup[];
  open: boolean;
  onNavigate: () => void;
}

function AppNav({ groups, open, onNavigate }: AppNavProps) {
  const pathname = useLocation({ select: (location) => location.pathname });
  return (
    <nav id="app-nav" className="tk-app-nav" aria-label="Menu chính" data-open={open || undefined}>
      {groups.map((group) => (
        <div key={group.label} className="tk-app-nav-group" role="group" aria-label={group.label}>
          <div className="tk-app-nav-group-label" aria-hidden>
            {group.label}
          </div>
          {group.items.map((entry) => {
            const active = isNavItemActive(entry.to, pathname);
            return (
              <NavLink
                key={entry.to}
                className="tk-app-nav-link"
                label={entry.label}
                leftSection={<entry.icon size={20} stroke={1.6} />}
                active={active}
                aria-current={active ? 'page' : undefined}
                renderRoot={(props) => <Link {...props} to={entry.to} onClick={onNavigate} />}
              />
            );
          })}
        </div>
      ))}
    </nav>
  );
}
