import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { AppRoute } from './app-route';
import { numericIdParams, searchSchema } from './route-helpers';
import { orderListSearch } from './search-schemas';

// Purchase orders.

export const AppMuaHangDonMuaIndexRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'mua-hang/don-mua/',
  validateSearch: searchSchema(orderListSearch),
  component: underConstruction('Đơn mua'),
});

export const AppMuaHangDonMuaMoiRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'mua-hang/don-mua/moi',
  component: underConstruction('Đơn mua'),
});

export const AppMuaHangDonMuaIdRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'mua-hang/don-mua/$id',
  params: numericIdParams,
  component: underConstruction('Đơn mua'),
});

// Sales orders.

export const AppBanHangDonBanIndexRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'ban-hang/don-ban/',
  validateSearch: searchSchema(orderListSearch),
  component: underConstruction('Đơn bán'),
});

export const AppBanHangDonBanMoiRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'ban-hang/don-ban/moi',
  component: underConstruction('Đơn bán'),
});

export const AppBanHangDonBanIdRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'ban-hang/don-ban/$id',
  params: numericIdParams,
  component: underConstruction('Đơn bán'),
});
