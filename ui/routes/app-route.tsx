import { createRoute, Navigate, Outlet, redirect } from '@tanstack/react-router';

import { useAuth } from '../core/session';
import { AppLayout } from '../frame/AppLayout';
import { RootRoute } from './root-route';

/** The signed-in frame; every screen but the sign-in hangs below it. */
export const AppRoute = createRoute({
  getParentRoute: () => RootRoute,
  id: '_app',
  beforeLoad: ({ context, location }) => {
    // The whole address, search included, so that signing in returns to
    // exactly the list and filters that were asked for.
    if (!context.auth.getUser()) {
      redirect({ to: '/login', search: { redirect: location.href }, throw: true });
    }
  },
  component: SignedInFrame,
});

/**
 * When the session ends while the frame is shown (sign-out, or a token the
 * server no longer accepts) it draws nothing and opens the sign-in screen,
 * without asking to come back here.
 */
function SignedInFrame() {
  const { user } = useAuth();
  if (!user) return <Navigate to="/login" replace />;
  return (
    <AppLayout user={user}>
      <Outlet />
    </AppLayout>
  );
}
