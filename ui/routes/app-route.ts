import { createRoute, redirect } from '@tanstack/react-router';

import { AppFrame } from '../frame/AppFrame';
import { rootRoute } from './root-route';

/** The signed-in frame; every screen but the sign-in hangs below it. */
export const appRoute = createRoute({
  getParentRoute: () => rootRoute,
  id: '_app',
  beforeLoad: ({ context, location }) => {
    if (!context.auth.getUser()) {
      redirect({ to: '/login', search: { redirect: location.href }, throw: true });
    }
  },
  component: AppFrame,
});
