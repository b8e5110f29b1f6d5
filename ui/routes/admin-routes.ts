import { createRoute } from '@tanstack/react-router';

import { underConstruction } from '../frame/UnderConstruction';
import { appRoute } from './app-route';
import { searchSchema } from './route-helpers';
import { auditLogSearch, listSearch } from './search-schemas';

export const appHeThongCongTyRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'he-thong/cong-ty',
  component: underConstruction('Thông tin công ty'),
});

export const appHeThongNguoiDungRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'he-thong/nguoi-dung',
  validateSearch: searchSchema(listSearch),
  component: underConstruction('Người dùng'),
});

export const appHeThongNhatKyRoute = createRoute({
  getParentRoute: () => appRoute,
  path: 'he-thong/nhat-ky',
  validateSearch: searchSchema(auditLogSearch),
  component: underConstruction('Nhật ký thao tác'),
});
