import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { appRoute } from './app-route';

export const appIndexRoute = createRoute({
  getParentRoute: () => appRoute,
  path: '/',
  component: underConstruction('Tổng quan'),
});
