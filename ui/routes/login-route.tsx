import { createRoute, redirect } from '@tanstack/react-router';

import { LoginScreen } from '../frame/LoginScreen';
import { RootRoute } from './root-route';
import { searchSchema } from './route-helpers';
import { redirectSearch } from './search-schemas';

// Declared apart from the route, whose guard refers to the route tree and so
// to this route's own type.
const validateSearch = searchSchema(redirectSearch);

export const LoginRoute = createRoute({
  getParentRoute: () => RootRoute,
  path: 'login',
  validateSearch,
  beforeLoad: ({ context }) => {
    if (context.auth.getUser()) redirect({ to: '/', throw: true });
  },
  component: LoginPage,
});

function LoginPage() {
  const { redirect: target } = LoginRoute.useSearch();
  return <LoginScreen redirect={target} />;
}
