import { TextInput } from '@mantine/core';

import { textField } from '../core/form';
import type { ListSearch, SearchChange } from '../core/list-query';
import { useAuth } from '../core/session';
import { DataTable, type DataTableColumn } from '../frame/DataTable';
import { PageHeader } from '../frame/PageHeader';
import { fetchUoms, saveUom, uomKeys, type Uom } from './api';
import { useCatalogEditor } from './CatalogEditor';
import { AddButton, editColumn } from './ListParts';

export interface UomsScreenProps {
  search: ListSearch;
  onSearchChange: SearchChange<ListSearch>;
}

interface UomValues {
  name: string;
}

/** The units of measure, edited in place by catalog writers. */
export function UomsScreen({ search, onSearchChange }: UomsScreenProps) {
  const writer = useAuth().can('write', 'catalog');
  const editor = useCatalogEditor<Uom, UomValues>({
    titles: { add: 'Thêm đơn vị tính', edit: 'Sửa đơn vị tính' },
    emptyValues: () => ({ name: '' }),
    valuesOf: (row) => ({ name: row.name }),
    validate: (values) => (values.name.trim() === '' ? { name: 'Nhập tên đơn vị tính' } : {}),
    save: (id, values) => saveUom(id, { name: values.name }),
    savedMessage: 'Đã lưu đơn vị tính',
    invalidates: [uomKeys.all],
    renderFields: (fields) => (
      <TextInput label="Tên" withAsterisk data-autofocus {...textField(fields, 'name')} />
    ),
  });

  const columns: DataTableColumn<Uom>[] = [{ header: 'Tên', field: 'name' }];
  if (writer) columns.push(editColumn(editor.openEdit));

  return (
    <>
      <PageHeader title="Đơn vị tính" description="Đơn vị gốc và đơn vị phụ của hàng hóa" />
      <DataTable
        columns={columns}
        cacheKey={uomKeys.list()}
        fetcher={fetchUoms}
        search={search}
        onSearchChange={onSearchChange}
        searchPlaceholder="Tìm đơn vị tính"
        toolbar={writer ? <AddButton onClick={editor.openAdd} /> : undefined}
      />
      {editor.element}
    </>
  );
}
