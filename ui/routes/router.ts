import { createRouter, type RouterHistory } from '@tanstack/react-router';

import type { Session } from '../core/session';
import { appIndexRoute } from './app-index-route';
import { appRoute } from './app-route';
import { loginRoute } from './login-route';
import { rootRoute } from './root-route';

const routeTree = rootRoute.addChildren([loginRoute, appRoute.addChildren([appIndexRoute])]);

/** The program's router; `history` is given by tests, the browser's is used otherwise. */
export function createAppRouter(history?: RouterHistory) {
  return createRouter({
    routeTree,
    // Filled in by AppRouter on every drawing with the session of the moment.
    context: { auth: undefined as unknown as Session },
    defaultPreload: 'intent',
    ...(history ? { history } : {}),
  });
}

export type AppRouterInstance = ReturnType<typeof createAppRouter>;

declare module '@tanstack/react-router' {
  interface Register {
    router: AppRouterInstance;
  }
}
