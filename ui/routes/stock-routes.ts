import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { appRoute } from './app-route';
import { numericIdParams, searchSchema, withoutDefaults } from './route-helpers';
import {
  purchaseOrderIdSearch,
  salesOrderIdSearch,
  stockDocumentListSearch,
  stockOnHandSearch,
} from './search-schemas';

// Receipts.

export const appKhoPhieuNhapIndexRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/phieu-nhap/',
  validateSearch: searchSchema(stockDocumentListSearch),
  component: underConstruction('Phiếu nhập'),
});

export const appKhoPhieuNhapMoiRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/phieu-nhap/moi',
  validateSearch: searchSchema(purchaseOrderIdSearch),
  component: underConstruction('Phiếu nhập'),
});

export const appKhoPhieuNhapIdRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/phieu-nhap/$id',
  params: numericIdParams,
  component: underConstruction('Phiếu nhập'),
});

// Issues.

export const appKhoPhieuXuatIndexRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/phieu-xuat/',
  validateSearch: searchSchema(stockDocumentListSearch),
  component: underConstruction('Phiếu xuất'),
});

export const appKhoPhieuXuatMoiRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/phieu-xuat/moi',
  validateSearch: searchSchema(salesOrderIdSearch),
  component: underConstruction('Phiếu xuất'),
});

export const appKhoPhieuXuatIdRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/phieu-xuat/$id',
  params: numericIdParams,
  component: underConstruction('Phiếu xuất'),
});

// Transfers.

export const appKhoDieuChuyenIndexRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/dieu-chuyen/',
  validateSearch: searchSchema(stockDocumentListSearch),
  component: underConstruction('Điều chuyển'),
});

export const appKhoDieuChuyenMoiRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/dieu-chuyen/moi',
  component: underConstruction('Điều chuyển'),
});

export const appKhoDieuChuyenIdRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/dieu-chuyen/$id',
  params: numericIdParams,
  component: underConstruction('Điều chuyển'),
});

// Stock on hand.

export const appKhoTonKhoRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'kho/ton-kho',
  validateSearch: searchSchema(stockOnHandSearch),
  search: { middlewares: [withoutDefaults(stockOnHandSearch)] },
  component: underConstruction('Tồn kho'),
});
