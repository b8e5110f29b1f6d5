import {
  Badge,
  Checkbox,
  Group,
  NumberInput,
  SegmentedControl,
  SimpleGrid,
  Stack,
  Switch,
  Textarea,
  TextInput,
} from '@mantine/core';

import { checkedField, textField } from '../core/form';
import type { ListSearch, SearchChange } from '../core/list-query';
import { useAuth } from '../core/session';
import { DataTable, type DataTableColumn } from '../frame/DataTable';
import { PageHeader } from '../frame/PageHeader';
import { fetchPartners, partnerKeys, savePartner, type Partner, type PartnerType } from './api';
import { useCatalogEditor, type EditorFields } from './CatalogEditor';
import { ActiveBadge, AddButton, editColumn } from './ListParts';
import {
  emptyPartnerValues,
  mayEditPartner,
  partnerBody,
  partnerValues,
  validatePartner,
  type PartnerRights,
  type PartnerValues,
} from './partner-values';

export interface PartnerListSearch extends ListSearch {
  type?: PartnerType;
}

export interface PartnersScreenProps {
  search: PartnerListSearch;
  onSearchChange: SearchChange<PartnerListSearch>;
}

const TYPE_FILTER = [
  { label: 'Tất cả', value: 'all' },
  { label: 'NCC', value: 'supplier' },
  { label: 'Khách hàng', value: 'customer' },
];

const COLUMNS: DataTableColumn<Partner>[] = [
  { header: 'Mã', field: 'code' },
  { header: 'Tên', field: 'name' },
  {
    header: 'Loại',
    sortable: false,
    render: (row) => (
      <Group gap={6} wrap="nowrap">
        {row.isSupplier && (
          <Badge color="navy" variant="light">
            NCC
          </Badge>
        )}
        {row.isCustomer && (
          <Badge color="amber" variant="light">
            Khách hàng
          </Badge>
        )}
      </Group>
    ),
  },
  { header: 'MST', sortable: false, render: (row) => row.taxCode ?? '' },
  { header: 'SĐT', sortable: false, render: (row) => row.phone ?? '' },
  { header: 'Trạng thái', sortable: false, render: (row) => <ActiveBadge active={row.isActive} /> },
];

/** Suppliers and customers in one list; each kind is written by its own right. */
export function PartnersScreen({ search, onSearchChange }: PartnersScreenProps) {
  const { can } = useAuth();
  const rights: PartnerRights = {
    supplier: can('write', 'partner_supplier'),
    customer: can('write', 'partner_customer'),
  };
  const writer = rights.supplier || rights.customer;

  const editor = useCatalogEditor<Partner, PartnerValues>({
    titles: { add: 'Thêm đối tác', edit: 'Sửa đối tác' },
    emptyValues: () => emptyPartnerValues(rights),
    valuesOf: partnerValues,
    validate: validatePartner,
    save: (id, values) => savePartner(id, partnerBody(values, id !== undefined)),
    savedMessage: 'Đã lưu đối tác',
    invalidates: [partnerKeys.all],
    size: 'xl',
    renderFields: (fields) => <PartnerFields fields={fields} rights={rights} />,
  });

  const columns = writer
    ? [...COLUMNS, editColumn(editor.openEdit, (row: Partner) => mayEditPartner(row, rights))]
    : COLUMNS;

  return (
    <>
      <PageHeader title="Đối tác" description="Nhà cung cấp và khách hàng" />
      <DataTable
        columns={columns}
        cacheKey={partnerKeys.list(search.type)}
        fetcher={(query) => fetchPartners(query, search.type)}
        search={search}
        onSearchChange={onSearchChange}
        searchPlaceholder="Tìm theo mã, tên, MST hoặc SĐT"
        toolbar={
          <Group gap="sm" wrap="nowrap">
            <SegmentedControl
              aria-label="Loại đối tác"
              data={TYPE_FILTER}
              value={search.type ?? 'all'}
              onChange={(value) => {
                onSearchChange({
                  type: value === 'supplier' || value === 'customer' ? value : undefined,
                  page: 1,
                });
              }}
            />
            {writer && <AddButton onClick={editor.openAdd} />}
          </Group>
        }
      />
      {editor.element}
    </>
  );
}

/** The fields of the dialog that hold plain text. */
type TextField = {
  [K in keyof PartnerValues]: PartnerValues[K] extends string ? K : never;
}[keyof PartnerValues];

interface PartnerFieldsProps {
  fields: EditorFields<PartnerValues>;
  rights: PartnerRights;
}

function PartnerFields({ fields, rights }: PartnerFieldsProps) {
  const { values, errors, editing, set, clearError } = fields;
  const text = (field: TextField, label: string, extra = {}) => (
    <TextInput label={label} {...textField(fields, field)} {...extra} />
  );

  return (
    <Stack gap="sm">
      <SimpleGrid cols={2} spacing="sm">
        {text('code', 'Mã', { withAsterisk: true, 'data-autofocus': true })}
        {text('name', 'Tên', { withAsterisk: true })}
      </SimpleGrid>
      <Group gap="lg" align="flex-start">
        <Checkbox
          label="Là NCC"
          disabled={!rights.supplier}
          {...checkedField(fields, 'isSupplier')}
        />
        <Checkbox
          label="Là khách hàng"
          checked={values.isCustomer}
          disabled={!rights.customer}
          error={errors['isCustomer']}
          onChange={(event) => {
            set('isCustomer', event.currentTarget.checked);
            // The type rule's message stands under "Là NCC" but concerns both boxes.
            clearError('isSupplier');
          }}
        />
      </Group>
      <SimpleGrid cols={2} spacing="sm">
        {text('taxCode', 'MST')}
        {text('phone', 'SĐT')}
        {text('contactName', 'Người liên hệ')}
        {text('email', 'Email', { type: 'email' })}
      </SimpleGrid>
      {text('address', 'Địa chỉ')}
      {text('bankAccount', 'Số tài khoản', { placeholder: 'Số TK, ngân hàng - chi nhánh' })}
      <SimpleGrid cols={2} spacing="sm">
        {text('representative', 'Người đại diện')}
        {text('representativeTitle', 'Chức vụ')}
      </SimpleGrid>
      {values.isSupplier && (
        <NumberInput
          label="Hạn thanh toán khi mua (ngày)"
          description="Gợi ý mặc định cho điều khoản thanh toán trên đơn mua từ NCC này"
          placeholder="VD: 30"
          allowDecimal={false}
          allowNegative={false}
          min={0}
          max={3650}
          clampBehavior="none"
          hideControls
          value={values.paymentDays}
          error={errors['paymentDays']}
          onChange={(value) => {
            set('paymentDays', value);
          }}
        />
      )}
      <Textarea label="Ghi chú" autosize minRows={2} {...textField(fields, 'note')} />
      {editing && <Switch label="Đang dùng" {...checkedField(fields, 'isActive')} />}
    </Stack>
  );
}
