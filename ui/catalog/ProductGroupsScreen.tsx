import { Stack, TextInput } from '@mantine/core';

import { codeRule, textField } from '../core/form';
import type { ListSearch, SearchChange } from '../core/list-query';
import { useAuth } from '../core/session';
import { DataTable, type DataTableColumn } from '../frame/DataTable';
import { PageHeader } from '../frame/PageHeader';
import { fetchProductGroups, productGroupKeys, saveProductGroup, type ProductGroup } from './api';
import { useCatalogEditor } from './CatalogEditor';
import { AddButton, editColumn } from './ListParts';

export interface ProductGroupsScreenProps {
  search: ListSearch;
  onSearchChange: SearchChange<ListSearch>;
}

interface GroupValues {
  code: string;
  name: string;
}

function validate(values: GroupValues): Record<string, string> {
  const errors: Record<string, string> = {};
  const code = codeRule(values.code);
  if (code !== null) errors['code'] = code;
  if (values.name.trim() === '') errors['name'] = 'Nhập tên nhóm hàng';
  return errors;
}

/** The product groups, edited in place by catalog writers. */
export function ProductGroupsScreen({ search, onSearchChange }: ProductGroupsScreenProps) {
  const writer = useAuth().can('write', 'catalog');
  const editor = useCatalogEditor<ProductGroup, GroupValues>({
    titles: { add: 'Thêm nhóm hàng', edit: 'Sửa nhóm hàng' },
    emptyValues: () => ({ code: '', name: '' }),
    valuesOf: (row) => ({ code: row.code, name: row.name }),
    validate,
    // Texts are sent as typed; the server trims them and stores codes in capitals.
    save: (id, values) => saveProductGroup(id, { code: values.code, name: values.name }),
    savedMessage: 'Đã lưu nhóm hàng',
    invalidates: [productGroupKeys.all],
    renderFields: (fields) => (
      <Stack gap="sm">
        <TextInput label="Mã" withAsterisk data-autofocus {...textField(fields, 'code')} />
        <TextInput label="Tên" withAsterisk {...textField(fields, 'name')} />
      </Stack>
    ),
  });

  const columns: DataTableColumn<ProductGroup>[] = [
    { header: 'Mã', field: 'code' },
    { header: 'Tên', field: 'name' },
  ];
  if (writer) columns.push(editColumn(editor.openEdit));

  return (
    <>
      <PageHeader title="Nhóm hàng" description="Phân nhóm hàng hóa" />
      <DataTable
        columns={columns}
        cacheKey={productGroupKeys.list()}
        fetcher={fetchProductGroups}
        search={search}
        onSearchChange={onSearchChange}
        searchPlaceholder="Tìm theo mã hoặc tên nhóm"
        toolbar={writer ? <AddButton onClick={editor.openAdd} /> : undefined}
      />
      {editor.element}
    </>
  );
}
