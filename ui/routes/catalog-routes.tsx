import { createRoute, lazyRouteComponent } from '@tanstack/react-router';

import { AppRoute } from './app-route';
import { searchSchema, useSearchChange, withPreload } from './route-helpers';
import {
  groupListSearch,
  listSearch,
  partnerListSearch,
  type GroupListSearch,
  type ListKeys,
  type PartnerListSearch,
} from './search-schemas';

// Each screen's code is fetched when it is first opened, or earlier when the
// pointer rests on a link to it.
const ProductListScreen = lazyRouteComponent(
  () => import('../catalog/ProductListScreen'),
  'ProductListScreen',
);
const ProductFormScreen = lazyRouteComponent(
  () => import('../catalog/ProductFormScreen'),
  'ProductFormScreen',
);
const ProductGroupsScreen = lazyRouteComponent(
  () => import('../catalog/ProductGroupsScreen'),
  'ProductGroupsScreen',
);
const UomsScreen = lazyRouteComponent(() => import('../catalog/UomsScreen'), 'UomsScreen');
const WarehousesScreen = lazyRouteComponent(
  () => import('../catalog/WarehousesScreen'),
  'WarehousesScreen',
);
const PartnersScreen = lazyRouteComponent(
  () => import('../catalog/PartnersScreen'),
  'PartnersScreen',
);

export const AppDanhMucHangHoaIndexRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'danh-muc/hang-hoa/',
  validateSearch: searchSchema(groupListSearch),
  component: withPreload(ProductListPage, ProductListScreen),
});

function ProductListPage() {
  const search = AppDanhMucHangHoaIndexRoute.useSearch();
  const onSearchChange = useSearchChange<GroupListSearch>();
  return <ProductListScreen search={search} onSearchChange={onSearchChange} />;
}

export const AppDanhMucHangHoaMoiRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'danh-muc/hang-hoa/moi',
  component: withPreload(NewProductPage, ProductFormScreen),
});

function NewProductPage() {
  return <ProductFormScreen />;
}

// Product ids stay text: the product form takes the segment as it stands.
export const AppDanhMucHangHoaIdRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'danh-muc/hang-hoa/$id',
  component: withPreload(ProductPage, ProductFormScreen),
});

function ProductPage() {
  const { id } = AppDanhMucHangHoaIdRoute.useParams();
  // A new key per product, so that moving from one product to another starts
  // a fresh form rather than carrying the previous one's edits along.
  return <ProductFormScreen key={id} id={id} />;
}

export const AppDanhMucNhomHangRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'danh-muc/nhom-hang',
  validateSearch: searchSchema(listSearch),
  component: withPreload(ProductGroupsPage, ProductGroupsScreen),
});

function ProductGroupsPage() {
  const search = AppDanhMucNhomHangRoute.useSearch();
  const onSearchChange = useSearchChange<ListKeys>();
  return <ProductGroupsScreen search={search} onSearchChange={onSearchChange} />;
}

export const AppDanhMucDonViTinhRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'danh-muc/don-vi-tinh',
  validateSearch: searchSchema(listSearch),
  component: withPreload(UomsPage, UomsScreen),
});

function UomsPage() {
  const search = AppDanhMucDonViTinhRoute.useSearch();
  const onSearchChange = useSearchChange<ListKeys>();
  return <UomsScreen search={search} onSearchChange={onSearchChange} />;
}

export const AppDanhMucKhoRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'danh-muc/kho',
  validateSearch: searchSchema(listSearch),
  component: withPreload(WarehousesPage, WarehousesScreen),
});

function WarehousesPage() {
  const search = AppDanhMucKhoRoute.useSearch();
  const onSearchChange = useSearchChange<ListKeys>();
  return <WarehousesScreen search={search} onSearchChange={onSearchChange} />;
}

export const AppDanhMucDoiTacRoute = createRoute({
  getParentRoute: () => AppRoute,
  path: 'danh-muc/doi-tac',
  validateSearch: searchSchema(partnerListSearch),
  component: withPreload(PartnersPage, PartnersScreen),
});

function PartnersPage() {
  const search = AppDanhMucDoiTacRoute.useSearch();
  const onSearchChange = useSearchChange<PartnerListSearch>();
  return <PartnersScreen search={search} onSearchChange={onSearchChange} />;
}
