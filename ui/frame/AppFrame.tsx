import { Navigate, Outlet } from '@tanstack/react-router';

import { useAuth } from '../core/session';
import { FloatingTitleBar } from './FloatingTitleBar';

/**
 * Hosts every screen of a signed-in user. When the session ends while it is
 * shown (sign-out, or a token the server no longer accepts) it draws nothing
 * and opens the sign-in screen, without asking to come back here.
 */
export function AppFrame() {
  const { user } = useAuth();
  if (!user) return <Navigate to="/login" replace />;
  return (
    <>
      <FloatingTitleBar />
      <Outlet />
    </>
  );
}
