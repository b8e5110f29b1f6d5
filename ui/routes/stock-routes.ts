import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { AppRoute } from './app-route';
import { numericIdParams, searchSchema, withoutDefaults } from './route-helpers';
import {
  purchaseOrderIdSearch,
  salesOrderIdSearch,
  stockDocumentListSearch,
  stockOnHandSearch,
} from './search-schemas';

// Receipts.

export const AppKhoPhieuNhapIndexRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/phieu-nhap/',
  validateSearch: searchSchema(stockDocumentListSearch),
  component: underConstruction('Phiếu nhập'),
});

export const AppKhoPhieuNhapMoiRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/phieu-nhap/moi',
  validateSearch: searchSchema(purchaseOrderIdSearch),
  component: underConstruction('Phiếu nhập'),
});

export const AppKhoPhieuNhapIdRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/phieu-nhap/$id',
  params: numericIdParams,
  component: underConstruction('Phiếu nhập'),
});

// Issues.

export const AppKhoPhieuXuatIndexRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/phieu-xuat/',
  validateSearch: searchSchema(stockDocumentListSearch),
  component: underConstruction('Phiếu xuất'),
});

export const AppKhoPhieuXuatMoiRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/phieu-xuat/moi',
  validateSearch: searchSchema(salesOrderIdSearch),
  component: underConstruction('Phiếu xuất'),
});

export const AppKhoPhieuXuatIdRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/phieu-xuat/$id',
  params: numericIdParams,
  component: underConstruction('Phiếu xuất'),
});

// Transfers.

export const AppKhoDieuChuyenIndexRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/dieu-chuyen/',
  validateSearch: searchSchema(stockDocumentListSearch),
  component: underConstruction('Điều chuyển'),
});

export const AppKhoDieuChuyenMoiRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/dieu-chuyen/moi',
  component: underConstruction('Điều chuyển'),
});

export const AppKhoDieuChuyenIdRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/dieu-chuyen/$id',
  params: numericIdParams,
  component: underConstruction('Điều chuyển'),
});

// Stock on hand.

export const AppKhoTonKhoRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'kho/ton-kho',
  validateSearch: searchSchema(stockOnHandSearch),
  search: { middlewares: [withoutDefaults(stockOnHandSearch)] },
  component: underConstruction('Tồn kho'),
});
