import { createRootRouteWithContext, Outlet } from '@tanstack/react-router';

import type { Session } from '../core/session';

/** What every route's guard can see: the session as of the moment it runs. */
export interface RouterContext {
  auth: Session;
}

export const RootRoute = createRootRouteWithContext<RouterContext>()({
  component: Outlet,
});
