import { createRouter, type RouterHistory } from '@tanstack/react-router';

import type { Session } from '../core/session';
import {
  appHeThongCongTyRoute,
  appHeThongNguoiDungRoute,
  appHeThongNhatKyRoute,
} from './admin-routes';
import { appIndexRoute } from './app-index-route';
import { appRoute } from './app-route';
import {
  appDanhMucDoiTacRoute,
  appDanhMucDonViTinhRoute,
  appDanhMucHangHoaIdRoute,
  appDanhMucHangHoaIndexRoute,
  appDanhMucHangHoaMoiRoute,
  appDanhMucKhoRoute,
  appDanhMucNhomHangRoute,
} from './catalog-routes';
import { loginRoute } from './login-route';
import {
  appBanHangDonBanIdRoute,
  appBanHangDonBanIndexRoute,
  appBanHangDonBanMoiRoute,
  appMuaHangDonMuaIdRoute,
  appMuaHangDonMuaIndexRoute,
  appMuaHangDonMuaMoiRoute,
} from './order-routes';
import {
  appBaoCaoLaiGopRoute,
  appBaoCaoNhapXuatTonRoute,
  appBaoCaoTheKhoRoute,
  appBaoCaoTheoDoiDonRoute,
} from './report-routes';
import { rootRoute } from './root-route';
import { parseSearch, stringifySearch } from './search-params';
import {
  appKhoDieuChuyenIdRoute,
  appKhoDieuChuyenIndexRoute,
  appKhoDieuChuyenMoiRoute,
  appKhoPhieuNhapIdRoute,
  appKhoPhieuNhapIndexRoute,
  appKhoPhieuNhapMoiRoute,
  appKhoPhieuXuatIdRoute,
  appKhoPhieuXuatIndexRoute,
  appKhoPhieuXuatMoiRoute,
  appKhoTonKhoRoute,
} from './stock-routes';

const routeTree = rootRoute.addChildren([
  loginRoute,
  appRoute.addChildren([
    appIndexRoute,
    appMuaHangDonMuaIndexRoute,
    appMuaHangDonMuaMoiRoute,
    appMuaHangDonMuaIdRoute,
    appBanHangDonBanIndexRoute,
    appBanHangDonBanMoiRoute,
    appBanHangDonBanIdRoute,
    appKhoPhieuNhapIndexRoute,
    appKhoPhieuNhapMoiRoute,
    appKhoPhieuNhapIdRoute,
    appKhoPhieuXuatIndexRoute,
    appKhoPhieuXuatMoiRoute,
    appKhoPhieuXuatIdRoute,
    appKhoDieuChuyenIndexRoute,
    appKhoDieuChuyenMoiRoute,
    appKhoDieuChuyenIdRoute,
    appKhoTonKhoRoute,
    appDanhMucHangHoaIndexRoute,
    appDanhMucHangHoaMoiRoute,
    appDanhMucHangHoaIdRoute,
    appDanhMucNhomHangRoute,
    appDanhMucDonViTinhRoute,
    appDanhMucKhoRoute,
    appDanhMucDoiTacRoute,
    appBaoCaoTheKhoRoute,
    appBaoCaoNhapXuatTonRoute,
    appBaoCaoLaiGopRoute,
    appBaoCaoTheoDoiDonRoute,
    appHeThongCongTyRoute,
    appHeThongNguoiDungRoute,
    appHeThongNhatKyRoute,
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
