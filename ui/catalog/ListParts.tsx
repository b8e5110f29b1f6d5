import { Badge, Button } from '@mantine/core';
import { IconPlus } from '@tabler/icons-react';

import type { DataTableColumn } from '../frame/DataTable';

// Small pieces that every catalog list shows the same way.

/** The add button of a list's toolbar, for users who may write the entity. */
export function AddButton({ onClick }: { onClick: () => void }) {
  return (
    <Button leftSection={<IconPlus size={16} stroke={1.8} />} onClick={onClick}>
      Thêm
    </Button>
  );
}

/** The button of the column "Thao tác" that opens one row in the editor. */
export function EditButton({ onClick }: { onClick: () => void }) {
  return (
    <Button size="compact-sm" variant="light" onClick={onClick}>
      Sửa
    </Button>
  );
}

/**
 * The column "Thao tác" of writers: a "Sửa" button in each row, or only in
 * the rows that `editable` allows.
 */
export function editColumn<Row>(
  onEdit: (row: Row) => void,
  editable: (row: Row) => boolean = () => true,
): DataTableColumn<Row> {
  return {
    header: 'Thao tác',
    sortable: false,
    render: (row) =>
      editable(row) ? (
        <EditButton
          onClick={() => {
            onEdit(row);
          }}
        />
      ) : null,
  };
}

/** "Đang dùng" in teal for a record in use, else "Ngừng dùng" in grey. */
export function ActiveBadge({ active }: { active: boolean }) {
  return active ? (
    <Badge color="teal" variant="light">
      Đang dùng
    </Badge>
  ) : (
    <Badge color="gray" variant="light">
      Ngừng dùng
    </Badge>
  );
}
