import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { AppRoute } from './app-route';

export const AppIndexRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: '/',
  component: underConstruction('Tổng quan'),
});
