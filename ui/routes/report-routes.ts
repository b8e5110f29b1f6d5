import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { AppRoute } from './app-route';
import { searchSchema, withoutDefaults } from './route-helpers';
import {
  grossProfitSearch,
  movementSummarySearch,
  orderTrackingSearch,
  stockCardSearch,
} from './search-schemas';

export const AppBaoCaoTheKhoRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'bao-cao/the-kho',
  validateSearch: searchSchema(stockCardSearch),
  search: { middlewares: [withoutDefaults(stockCardSearch)] },
  component: underConstruction('Thẻ kho'),
});

export const AppBaoCaoNhapXuatTonRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'bao-cao/nhap-xuat-ton',
  validateSearch: searchSchema(movementSummarySearch),
  search: { middlewares: [withoutDefaults(movementSummarySearch)] },
  component: underConstruction('Nhập–xuất–tồn'),
});

export const AppBaoCaoLaiGopRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'bao-cao/lai-gop',
  validateSearch: searchSchema(grossProfitSearch),
  search: { middlewares: [withoutDefaults(grossProfitSearch)] },
  component: underConstruction('Lãi gộp'),
});

export const AppBaoCaoTheoDoiDonRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'bao-cao/theo-doi-don',
  validateSearch: searchSchema(orderTrackingSearch),
  search: { middlewares: [withoutDefaults(orderTrackingSearch)] },
  component: underConstruction('Theo dõi đơn'),
});
