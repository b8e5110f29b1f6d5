import { Group, Select } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useNavigate } from '@tanstack/react-router';

import { formatMoney } from '../core/format';
import type { ListSearch, SearchChange } from '../core/list-query';
import { useAuth } from '../core/session';
import { DataTable, type DataTableColumn } from '../frame/DataTable';
import { PageHeader } from '../frame/PageHeader';
import {
  codeAndName,
  fetchProducts,
  productGroupOptionsQuery,
  productKeys,
  type ProductRow,
} from './api';
import { ActiveBadge, AddButton } from './ListParts';
import { vatLabel } from './product-values';

export interface ProductListSearch extends ListSearch {
  groupId?: number;
}

export interface ProductListScreenProps {
  search: ProductListSearch;
  onSearchChange: SearchChange<ProductListSearch>;
}

/** The columns of the list; the price columns only for users who may see those prices. */
function productColumns(seesPurchasePrice: boolean, seesSalePrice: boolean) {
  const columns: DataTableColumn<ProductRow>[] = [
    { header: 'Mã', field: 'code' },
    { header: 'Tên', field: 'name' },
    { header: 'Nhóm', sortable: false, render: (row) => row.groupName ?? '' },
    { header: 'ĐVT gốc', sortable: false, render: (row) => row.baseUomName },
    { header: 'Quản lý lô', sortable: false, render: (row) => (row.trackLot ? 'Có' : 'Không') },
    {
      header: 'Thuế',
      sortable: false,
      render: (row) => vatLabel(row.defaultVatType, row.defaultVatRate),
    },
  ];
  if (seesPurchasePrice) {
    columns.push({
      header: 'Giá mua gợi ý',
      sortable: false,
      numeric: true,
      render: (row) => formatMoney(row.defaultPurchasePrice),
    });
  }
  if (seesSalePrice) {
    columns.push({
      header: 'Giá bán gợi ý',
      sortable: false,
      numeric: true,
      render: (row) => formatMoney(row.defaultSalePrice),
    });
  }
  columns.push({
    header: 'Trạng thái',
    sortable: false,
    render: (row) => <ActiveBadge active={row.isActive} />,
  });
  return columns;
}

/** The products, filtered by group; a row opens the product's page. */
export function ProductListScreen({ search, onSearchChange }: ProductListScreenProps) {
  const { can, canSeePrice } = useAuth();
  const navigate = useNavigate();
  const groups = useQuery(productGroupOptionsQuery());
  const groupId = search.groupId;

  return (
    <>
      <PageHeader title="Hàng hóa" description="Danh mục hàng hóa, ĐVT phụ và giá gợi ý" />
      <DataTable
        columns={productColumns(canSeePrice('purchase_price'), canSeePrice('sale_price'))}
        cacheKey={productKeys.list(groupId)}
        fetcher={(query) => fetchProducts(query, groupId)}
        search={search}
        onSearchChange={onSearchChange}
        searchPlaceholder="Tìm theo mã hoặc tên hàng"
        onRowAction={(row) => {
          void navigate({ to: '/danh-muc/hang-hoa/$id', params: { id: String(row.id) } });
        }}
        toolbar={
          <Group gap="sm" wrap="nowrap" align="flex-end">
            <Select
              aria-label="Lọc theo nhóm hàng"
              placeholder="Tất cả nhóm"
              searchable
              clearable
              w={240}
              data={(groups.data ?? []).map((group) => ({
                value: String(group.id),
                label: codeAndName(group),
              }))}
              value={groupId === undefined ? null : String(groupId)}
              onChange={(value) => {
                onSearchChange({ groupId: value === null ? undefined : Number(value), page: 1 });
              }}
            />
            {can('write', 'catalog') && (
              <AddButton
                onClick={() => {
                  void navigate({ to: '/danh-muc/hang-hoa/moi' });
                }}
              />
            )}
          </Group>
        }
      />
    </>
  );
}
