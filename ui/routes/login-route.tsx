import { createRoute, redirect } from '@tanstack/react-router';

import { LoginScreen } from '../frame/LoginScreen';
import { rootRoute } from './root-route';

export interface LoginSearch {
  redirect?: string;
}

export const loginRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: 'login',
  validateSearch: (search: Record<string, unknown>): LoginSearch =>
    typeof search['redirect'] === 'string' ? { redirect: search['redirect'] } : {},
  beforeLoad: ({ context }) => {
    if (context.auth.getUser()) redirect({ to: '/', throw: true });
  },
  component: LoginPage,
});

function LoginPage() {
  const { redirect: target } = loginRoute.useSearch();
  return <LoginScreen redirect={target} />;
}
