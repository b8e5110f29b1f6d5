import { createRoute, redirect } from '@tanstack/react-router';

import { LoginScreen } from '../frame/LoginScreen';
import { rootRoute } from './root-route';
import { searchSchema } from './route-helpers';
import { redirectSearch } from './search-schemas';

// Declared apart from the route, whose guard refers to the route tree and so
// to this route's own type.
const validateSearch = searchSchema(redirectSearch);

export const loginRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: 'login',
  validateSearch,
  beforeLoad: ({ context }) => {
    if (context.auth.getUser()) redirect({ to: '/', throw: true });
  },
  component: LoginPage,
});

function LoginPage() {
  const { redirect: target } = loginRoute.useSearch();
  return <LoginScreen redirect={target} />;
}
