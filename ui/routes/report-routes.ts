import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { appRoute } from './app-route';
import { searchSchema, withoutDefaults } from './route-helpers';
import {
  grossProfitSearch,
  movementSummarySearch,
  orderTrackingSearch,
  stockCardSearch,
} from './search-schemas';

export const appBaoCaoTheKhoRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'bao-cao/the-kho',
  validateSearch: searchSchema(stockCardSearch),
  search: { middlewares: [withoutDefaults(stockCardSearch)] },
  component: underConstruction('Thẻ kho'),
});

export const appBaoCaoNhapXuatTonRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'bao-cao/nhap-xuat-ton',
  validateSearch: searchSchema(movementSummarySearch),
  search: { middlewares: [withoutDefaults(movementSummarySearch)] },
  component: underConstruction('Nhập–xuất–tồn'),
});

export const appBaoCaoLaiGopRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'bao-cao/lai-gop',
  validateSearch: searchSchema(grossProfitSearch),
  search: { middlewares: [withoutDefaults(grossProfitSearch)] },
  component: underConstruction('Lãi gộp'),
});

export const appBaoCaoTheoDoiDonRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'bao-cao/theo-doi-don',
  validateSearch: searchSchema(orderTrackingSearch),
  search: { middlewares: [withoutDefaults(orderTrackingSearch)] },
  component: underConstruction('Theo dõi đơn'),
});
