import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { appRoute } from './app-route';
import { numericIdParams, searchSchema } from './route-helpers';
import { orderListSearch } from './search-schemas';

// Purchase orders.

export const appMuaHangDonMuaIndexRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'mua-hang/don-mua/',
  validateSearch: searchSchema(orderListSearch),
  component: underConstruction('Đơn mua'),
});

export const appMuaHangDonMuaMoiRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'mua-hang/don-mua/moi',
  component: underConstruction('Đơn mua'),
});

export const appMuaHangDonMuaIdRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'mua-hang/don-mua/$id',
  params: numericIdParams,
  component: underConstruction('Đơn mua'),
});

// Sales orders.

export const appBanHangDonBanIndexRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'ban-hang/don-ban/',
  validateSearch: searchSchema(orderListSearch),
  component: underConstruction('Đơn bán'),
});

export const appBanHangDonBanMoiRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'ban-hang/don-ban/moi',
  component: underConstruction('Đơn bán'),
});

export const appBanHangDonBanIdRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'ban-hang/don-ban/$id',
  params: numericIdParams,
  component: underConstruction('Đơn bán'),
});
