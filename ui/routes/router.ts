import { createRouter, type RouterHistory } from '@tanstack/react-router';

import type { Session } from '../core/session';
import {
  AppHeThongCongTyRoute,
  AppHeThongNguoiDungRoute,
  AppHeThongNhatKyRoute,
} from './admin-routes';
import { AppIndexRoute } from './app-index-route';
import { AppRoute } from './app-route';
import {
  AppDanhMucDoiTacRoute,
  AppDanhMucDonViTinhRoute,
  AppDanhMucHangHoaIdRoute,
  AppDanhMucHangHoaIndexRoute,
  AppDanhMucHangHoaMoiRoute,
  AppDanhMucKhoRoute,
  AppDanhMucNhomHangRoute,
} from './catalog-routes';
import { LoginRoute } from './login-route';
import {
  AppBanHangDonBanIdRoute,
  AppBanHangDonBanIndexRoute,
  AppBanHangDonBanMoiRoute,
  AppMuaHangDonMuaIdRoute,
  AppMuaHangDonMuaIndexRoute,
  AppMuaHangDonMuaMoiRoute,
} from './order-routes';
import {
  AppBaoCaoLaiGopRoute,
  AppBaoCaoNhapXuatTonRoute,
  AppBaoCaoTheKhoRoute,
  AppBaoCaoTheoDoiDonRoute,
} from './report-routes';
import { RootRoute } from './root-route';
import { parseSearch, stringifySearch } from './search-params';
import {
  AppKhoDieuChuyenIdRoute,
  AppKhoDieuChuyenIndexRoute,
  AppKhoDieuChuyenMoiRoute,
  AppKhoPhieuNhapIdRoute,
  AppKhoPhieuNhapIndexRoute,
  AppKhoPhieuNhapMoiRoute,
  AppKhoPhieuXuatIdRoute,
  AppKhoPhieuXuatIndexRoute,
  AppKhoPhieuXuatMoiRoute,
  AppKhoTonKhoRoute,
} from './stock-routes';

const routeTree = RootRoute.addChildren([
  LoginRoute,
  AppRoute.addChildren([
    AppIndexRoute,
    AppMuaHangDonMuaIndexRoute,
    AppMuaHangDonMuaMoiRoute,
    AppMuaHangDonMuaIdRoute,
    AppBanHangDonBanIndexRoute,
    AppBanHangDonBanMoiRoute,
    AppBanHangDonBanIdRoute,
    AppKhoPhieuNhapIndexRoute,
    AppKhoPhieuNhapMoiRoute,
    AppKhoPhieuNhapIdRoute,
    AppKhoPhieuXuatIndexRoute,
    AppKhoPhieuXuatMoiRoute,
    AppKhoPhieuXuatIdRoute,
    AppKhoDieuChuyenIndexRoute,
    AppKhoDieuChuyenMoiRoute,
    AppKhoDieuChuyenIdRoute,
    AppKhoTonKhoRoute,
    AppDanhMucHangHoaIndexRoute,
    AppDanhMucHangHoaMoiRoute,
    AppDanhMucHangHoaIdRoute,
    AppDanhMucNhomHangRoute,
    AppDanhMucDonViTinhRoute,
    AppDanhMucKhoRoute,
    AppDanhMucDoiTacRoute,
    AppBaoCaoTheKhoRoute,
    AppBaoCaoNhapXuatTonRoute,
    AppBaoCaoLaiGopRoute,
    AppBaoCaoTheoDoiDonRoute,
    AppHeThongCongTyRoute,
    AppHeThongNguoiDungRoute,
    AppHeThongNhatKyRoute,
  ]),
]);

/** The program's router; `history` is given by tests, the browser's is used otherwise. */
export function createAppRouter(history?: RouterHistory) {
  return createRouter({
    routeTree,
    // Filled in by AppRouter on every drawing with the session of the moment.
    context: { auth: undefined as unknown as Session },
    defaultPreload: 'intent',
    parseSearch,
    stringifySearch,
    // Each history entry keeps the scroll position of the window and of the
    // main area; a new navigation starts both at the top.
    scrollRestoration: true,
    scrollToTopSelectors: ['#app-main'],
    ...(history ? { history } : {}),
  });
}

export type AppRouterInstance = ReturnType<typeof createAppRouter>;

declare module '@tanstack/react-router' {
  interface Register {
    router: AppRouterInstance;
  }
}
