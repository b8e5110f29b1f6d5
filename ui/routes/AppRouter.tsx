import { RouterProvider } from '@tanstack/react-router';

import { useAuth } from '../core/session';
import { LoadingScreen } from '../frame/LoadingScreen';
import type { AppRouterInstance } from './router';

/**
 * Shows the loading screen until the session is known, then hands the window
 * to the router, whose guards read the session from its context.
 */
export function AppRouter({ router }: { router: AppRouterInstance }) {
  const auth = useAuth();
  if (auth.user === undefined) return <LoadingScreen />;
  return <RouterProvider router={router} context={{ auth }} />;
}
