import {
  Box,
  Button,
  Group,
  Pagination,
  Select,
  Skeleton,
  Stack,
  Table,
  Text,
  TextInput,
  UnstyledButton,
} from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import {
  IconArrowsSort,
  IconCaretDownFilled,
  IconCaretUpFilled,
  IconSearch,
} from '@tabler/icons-react';
import { keepPreviousData, useQuery, type QueryKey } from '@tanstack/react-query';
import {
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type MouseEvent,
  type ReactNode,
} from 'react';

import { formatQty } from '../core/format';
import {
  PAGE_SIZES,
  firstSortDirection,
  formatSort,
  nextSort,
  normalizeListQuery,
  pageCount,
  rangeText,
  sortItems,
  type ListQuery,
  type ListQueryChange,
  type ListResult,
  type ListSearch,
} from '../core/list-query';
import { LoadFailure } from './LoadFailure';

/** How long typing in the search box must pause before the list is searched. */
export const SEARCH_DEBOUNCE_MS = 300;

const LOADING_ROWS = 8;

/** One column of a DataTable. */
export interface DataTableColumn<Row> {
  header: string;
  /** The row field the column shows; its name is the column's sort key. */
  field?: keyof Row & string;
  /**
   * The cell, when it is more than the field's value. Without it a numeric
   * column shows the field in the quantity format and any other column its text.
   */
  render?: (row: Row) => ReactNode;
  /** True by default for a column with a field; a column without one never sorts. */
  sortable?: boolean;
  /** Right-aligned header and cells with digits of equal width. */
  numeric?: boolean;
  width?: CSSProperties['width'];
}

export interface DataTableProps<Row> {
  columns: readonly DataTableColumn<Row>[];
  /** The list's key in the result cache, with the values of the screen's own filters. */
  cacheKey: QueryKey;
  /** Asks the server for one page; given the normalised list state. */
  fetcher: (query: ListQuery) => Promise<ListResult<Row>>;
  /** The screen's current search values. */
  search: ListSearch;
  /** Called with the whole new list state when page, size, order or search text change. */
  onSearchChange: (query: ListQueryChange) => void;
  /** Filters and buttons shown at the right of the search box. */
  toolbar?: ReactNode;
  /** Makes rows open with a click or Enter. */
  onRowAction?: (row: Row) => void;
  searchPlaceholder?: string;
}

const NUMERIC_CELL: CSSProperties = {
  textAlign: 'right',
  fontVariantNumeric: 'tabular-nums',
};

// Clicks on the row's own controls (an edit button, a link) do what the
// control does and do not also open the row.
const INNER_CONTROLS =
  'a, button, input, select, textarea, label, [role="button"], [role="checkbox"], [role="switch"]';

function isSortable<Row>(column: DataTableColumn<Row>): column is DataTableColumn<Row> & {
  field: keyof Row & string;
} {
  return column.field !== undefined && column.sortable !== false;
}

function plainCell<Row>(column: DataTableColumn<Row>, row: Row): ReactNode {
  if (column.render) return column.render(row);
  if (column.field === undefined) return null;
  const value: unknown = row[column.field];
  if (column.numeric) return formatQty(value);
  return typeof value === 'string' || typeof value === 'number' ? String(value) : null;
}

function rowKey(row: unknown, index: number): string | number {
  const id = (row as { id?: unknown } | null)?.id;
  return typeof id === 'number' || typeof id === 'string' ? id : index;
}

function trimmedOrAbsent(text: string): string | undefined {
  const trimmed = text.trim();
  return trimmed === '' ? undefined : trimmed;
}

interface SortHeaderProps {
  header: string;
  direction: 'ascending' | 'descending' | 'none';
  numeric: boolean;
  onSort: (additive: boolean) => void;
}

function SortHeader({ header, direction, numeric, onSort }: SortHeaderProps) {
  const Icon =
    direction === 'ascending'
      ? IconCaretUpFilled
      : direction === 'descending'
        ? IconCaretDownFilled
        : IconArrowsSort;
  return (
    <UnstyledButton
      onClick={(event: MouseEvent) => {
        onSort(event.shiftKey);
      }}
      style={{
        display: 'inline-flex',
        alignItems: 'center',
        gap: 4,
        font: 'inherit',
        fontWeight: 'inherit',
        whiteSpace: 'nowrap',
        flexDirection: numeric ? 'row-reverse' : 'row',
      }}
    >
      <span>{header}</span>
      <Icon
        size={14}
        stroke={1.6}
        aria-hidden
        style={{ opacity: direction === 'none' ? 0.45 : 1 }}
      />
    </UnstyledButton>
  );
}

/**
 * The one paged list of the program: a search box and the screen's toolbar,
 * a table sorted and paged by the server, and a footer with the row range,
 * the page size and a pager. Its state lives in the screen's address.
 */
export function DataTable<Row>({
  columns,
  cacheKey,
  fetcher,
  search,
  onSearchChange,
  toolbar,
  onRowAction,
  searchPlaceholder = 'Tìm kiếm…',
}: DataTableProps<Row>) {
  const query = normalizeListQuery(search);
  const { page, pageSize, sort, q } = query;

  const result = useQuery({
    queryKey: [...cacheKey, page, pageSize, sort ?? '', q ?? ''],
    queryFn: () => fetcher(query),
    placeholderData: keepPreviousData,
  });
  const rows = result.data?.rows ?? [];
  const total = result.data?.total ?? 0;

  const change = (next: Partial<ListQueryChange>) => {
    onSearchChange({ page, pageSize, sort, q, ...next });
  };

  // The search box keeps its own text while the user types; the address only
  // learns of it once typing pauses.
  const [text, setText] = useState(q ?? '');
  const [addressQ, setAddressQ] = useState(q);
  if (q !== addressQ) {
    // The search text changed elsewhere (history, a link, "Xóa bộ lọc"):
    // the box shows it, unless it already says the same.
    setAddressQ(q);
    if (trimmedOrAbsent(text) !== q) setText(q ?? '');
  }
  const [settled] = useDebouncedValue(text, SEARCH_DEBOUNCE_MS);
  const lastSettled = useRef(settled);
  useEffect(() => {
    // Only a newly settled text searches: re-typing what was there before the
    // pause sends nothing.
    if (settled === lastSettled.current) return;
    lastSettled.current = settled;
    const next = trimmedOrAbsent(settled);
    if (next !== q) onSearchChange({ page: 1, pageSize, sort, q: next });
  }, [settled, q, pageSize, sort, onSearchChange]);

  const clearSearch = () => {
    setText('');
    change({ q: undefined, page: 1 });
  };

  const sortKeys = sortItems(sort);
  const sortBy = (field: string, additive: boolean) => {
    const first = firstSortDirection((rows[0] as Record<string, unknown> | undefined)?.[field]);
    change({ sort: formatSort(nextSort(sortKeys, field, first, additive)), page: 1 });
  };

  const pages = pageCount(total, pageSize);
  const sizeChoices = (PAGE_SIZES.includes(pageSize) ? PAGE_SIZES : [...PAGE_SIZES, pageSize])
    .toSorted((a, b) => a - b)
    .map(String);

  const rowProps = (row: Row) =>
    onRowAction
      ? {
          tabIndex: 0,
          style: { cursor: 'pointer' },
          onClick: (event: MouseEvent<HTMLTableRowElement>) => {
            const control = (event.target as Element).closest(INNER_CONTROLS);
            if (control && event.currentTarget.contains(control)) return;
            onRowAction(row);
          },
          onKeyDown: (event: KeyboardEvent<HTMLTableRowElement>) => {
            if (event.key !== 'Enter' || event.target !== event.currentTarget) return;
            event.preventDefault();
            onRowAction(row);
          },
        }
      : {};

  let body: ReactNode;
  if (result.isPending) {
    body = Array.from({ length: LOADING_ROWS }, (_, index) => (
      <Table.Tr key={index}>
        {columns.map((column, c) => (
          <Table.Td key={c}>
            <Skeleton height={14} width="80%" {...(column.numeric ? { ml: 'auto' } : {})} />
          </Table.Td>
        ))}
      </Table.Tr>
    ));
  } else if (rows.length === 0) {
    body = (
      <Table.Tr>
        <Table.Td colSpan={columns.length}>
          <Stack align="center" gap={6} py="sm">
            <Text size="sm" c="dimmed">
              Không có dữ liệu
            </Text>
            {q !== undefined && (
              <Button size="xs" variant="subtle" onClick={clearSearch}>
                Xóa bộ lọc
              </Button>
            )}
          </Stack>
        </Table.Td>
      </Table.Tr>
    );
  } else {
    body = rows.map((row, index) => (
      <Table.Tr key={rowKey(row, index)} {...rowProps(row)}>
        {columns.map((column, c) => (
          <Table.Td key={c} style={column.numeric ? NUMERIC_CELL : undefined}>
            {plainCell(column, row)}
          </Table.Td>
        ))}
      </Table.Tr>
    ));
  }

  const table = (
    <Box
      style={{
        border: '1px solid var(--mantine-color-gray-3)',
        borderRadius: 'var(--mantine-radius-sm)',
        overflow: 'hidden',
      }}
    >
      <Table.ScrollContainer minWidth={640} type="native">
        <Table
          striped
          highlightOnHover
          verticalSpacing={6}
          fz="sm"
          aria-busy={result.isFetching}
          style={{ opacity: result.isPlaceholderData ? 0.7 : 1 }}
        >
          <Table.Thead style={{ backgroundColor: 'var(--mantine-color-gray-1)' }}>
            <Table.Tr>
              {columns.map((column, c) => {
                const style: CSSProperties = {
                  whiteSpace: 'nowrap',
                  width: column.width,
                  ...(column.numeric ? NUMERIC_CELL : {}),
                };
                if (!isSortable(column)) {
                  return (
                    <Table.Th key={c} style={style}>
                      {column.header}
                    </Table.Th>
                  );
                }
                const field = column.field;
                const key = sortKeys.find((item) => item.field === field);
                const direction = key ? (key.desc ? 'descending' : 'ascending') : 'none';
                return (
                  <Table.Th key={c} style={style} aria-sort={direction}>
                    <SortHeader
                      header={column.header}
                      direction={direction}
                      numeric={column.numeric === true}
                      onSort={(additive) => {
                        sortBy(field, additive);
                      }}
                    />
                  </Table.Th>
                );
              })}
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>{body}</Table.Tbody>
        </Table>
      </Table.ScrollContainer>
    </Box>
  );

  const failure = (
    <LoadFailure
      title="Không tải được dữ liệu"
      error={result.error}
      retrying={result.isFetching}
      onRetry={() => {
        void result.refetch();
      }}
    />
  );

  return (
    <Stack gap="sm">
      <Group justify="space-between" align="flex-end" gap="sm">
        <TextInput
          w={280}
          leftSection={<IconSearch size={16} stroke={1.6} />}
          aria-label="Tìm kiếm"
          placeholder={searchPlaceholder}
          value={text}
          onChange={(event) => {
            setText(event.currentTarget.value);
          }}
        />
        {toolbar !== undefined && (
          <Group gap="sm" align="flex-end">
            {toolbar}
          </Group>
        )}
      </Group>

      {result.isError ? failure : table}

      <Group justify="space-between" align="center" gap="sm">
        <Text size="sm" c="dimmed" aria-live="polite">
          {rangeText(page, pageSize, total)}
        </Text>
        <Group gap="sm">
          <Select
            w={90}
            aria-label="Số dòng mỗi trang"
            data={sizeChoices}
            value={String(pageSize)}
            allowDeselect={false}
            onChange={(value) => {
              if (value !== null) change({ pageSize: Number(value), page: 1 });
            }}
          />
          <Pagination
            total={pages}
            value={page}
            withEdges
            size="sm"
            onChange={(next) => {
              change({ page: next });
            }}
            getControlProps={(control) => ({ 'aria-label': CONTROL_LABELS[control] })}
          />
        </Group>
      </Group>
    </Stack>
  );
}

const CONTROL_LABELS = {
  first: 'Trang đầu',
  previous: 'Trang trước',
  next: 'Trang sau',
  last: 'Trang cuối',
} as const;
