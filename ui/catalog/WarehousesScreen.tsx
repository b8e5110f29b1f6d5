import { Stack, Switch, TextInput } from '@mantine/core';

import { checkedField, codeRule, textField } from '../core/form';
import type { ListSearch, SearchChange } from '../core/list-query';
import { useAuth } from '../core/session';
import { DataTable, type DataTableColumn } from '../frame/DataTable';
import { PageHeader } from '../frame/PageHeader';
import { fetchWarehouses, saveWarehouse, warehouseKeys, type Warehouse } from './api';
import { useCatalogEditor } from './CatalogEditor';
import { ActiveBadge, AddButton, editColumn } from './ListParts';

export interface WarehousesScreenProps {
  search: ListSearch;
  onSearchChange: SearchChange<ListSearch>;
}

interface WarehouseValues {
  code: string;
  name: string;
  address: string;
  isActive: boolean;
}

function validate(values: WarehouseValues): Record<string, string> {
  const errors: Record<string, string> = {};
  const code = codeRule(values.code);
  if (code !== null) errors['code'] = code;
  if (values.name.trim() === '') errors['name'] = 'Nhập tên kho';
  return errors;
}

const COLUMNS: DataTableColumn<Warehouse>[] = [
  { header: 'Mã', field: 'code' },
  { header: 'Tên', field: 'name' },
  { header: 'Địa chỉ', sortable: false, render: (row) => row.address ?? '' },
  { header: 'Trạng thái', sortable: false, render: (row) => <ActiveBadge active={row.isActive} /> },
];

/** The warehouses, edited in place by catalog writers and never deleted. */
export function WarehousesScreen({ search, onSearchChange }: WarehousesScreenProps) {
  const writer = useAuth().can('write', 'catalog');
  const editor = useCatalogEditor<Warehouse, WarehouseValues>({
    titles: { add: 'Thêm kho', edit: 'Sửa kho' },
    emptyValues: () => ({ code: '', name: '', address: '', isActive: true }),
    valuesOf: (row) => ({
      code: row.code,
      name: row.name,
      address: row.address ?? '',
      isActive: row.isActive,
    }),
    validate,
    // A new warehouse is always in use: the switch is only offered when editing.
    save: (id, values) =>
      saveWarehouse(id, {
        code: values.code,
        name: values.name,
        address: values.address,
        isActive: id === undefined ? true : values.isActive,
      }),
    savedMessage: 'Đã lưu kho',
    invalidates: [warehouseKeys.all],
    renderFields: (fields) => (
      <Stack gap="sm">
        <TextInput label="Mã" withAsterisk data-autofocus {...textField(fields, 'code')} />
        <TextInput label="Tên" withAsterisk {...textField(fields, 'name')} />
        <TextInput label="Địa chỉ" {...textField(fields, 'address')} />
        {fields.editing && <Switch label="Đang dùng" {...checkedField(fields, 'isActive')} />}
      </Stack>
    ),
  });

  const columns = writer ? [...COLUMNS, editColumn(editor.openEdit)] : COLUMNS;

  return (
    <>
      <PageHeader title="Kho" description="Danh mục kho hàng" />
      <DataTable
        columns={columns}
        cacheKey={warehouseKeys.list()}
        fetcher={fetchWarehouses}
        search={search}
        onSearchChange={onSearchChange}
        searchPlaceholder="Tìm theo mã hoặc tên kho"
        toolbar={writer ? <AddButton onClick={editor.openAdd} /> : undefined}
      />
      {editor.element}
    </>
  );
}
