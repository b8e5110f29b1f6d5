import { createRoute } from '@tanstack/react-router';

import { StartPage } from '../frame/StartPage';
import { appRoute } from './app-route';

export const appIndexRoute = createRoute({
  getParentRoute: () => appRoute,
  path: '/',
  component: StartPage,
});
