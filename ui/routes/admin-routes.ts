import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { AppRoute } from './app-route';
import { searchSchema } from './route-helpers';
import { auditLogSearch, listSearch } from './search-schemas';

export const AppHeThongCongTyRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'he-thong/cong-ty',
  component: underConstruction('Thông tin công ty'),
});

export const AppHeThongNguoiDungRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'he-thong/nguoi-dung',
  validateSearch: searchSchema(listSearch),
  component: underConstruction('Người dùng'),
});

export const AppHeThongNhatKyRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'he-thong/nhat-ky',
  validateSearch: searchSchema(auditLogSearch),
  component: underConstruction('Nhật ký thao tác'),
});
