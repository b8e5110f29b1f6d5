import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ApiError } from '../core/api-client';
import type { ListQuery, ListQueryChange, ListResult, ListSearch } from '../core/list-query';
import { createQueryClient } from '../core/query';
import { renderWithProviders } from '../core/test-render';
import { DataTable, type DataTableColumn } from './DataTable';

interface Item {
  id: number;
  name: string;
  qty: number;
  note: string | null;
}

const COLUMNS: DataTableColumn<Item>[] = [
  { header: 'Tên', field: 'name' },
  { header: 'Số lượng', field: 'qty', numeric: true },
  { header: 'Ghi chú', render: (row) => row.note ?? '—' },
];

const ITEMS: Item[] = [
  { id: 1, name: 'Bút bi', qty: 1200, note: null },
  { id: 2, name: 'Giấy A4', qty: 35, note: 'Ram 500 tờ' },
];

type Fetcher = (query: ListQuery) => Promise<ListResult<Item>>;

let client: QueryClient;
let changes: ListQueryChange[];

beforeEach(() => {
  client = createQueryClient({ onFailure: vi.fn() });
  changes = [];
});

afterEach(() => {
  client.clear();
  vi.useRealTimers();
});

/** A list screen: it keeps the search values the way a route does and merges each change. */
function Screen(props: {
  initial: ListSearch & { groupId?: number };
  fetcher: Fetcher;
  onRowAction?: (row: Item) => void;
}) {
  const [search, setSearch] = useState(props.initial);
  return (
    <QueryClientProvider client={client}>
      <DataTable
        columns={COLUMNS}
        cacheKey={['items', 'list', search.groupId ?? '']}
        fetcher={props.fetcher}
        search={search}
        onSearchChange={(change) => {
          changes.push(change);
          setSearch((current) =>
            Object.fromEntries(
              Object.entries({ ...current, ...change }).filter(([, value]) => value !== undefined),
            ),
          );
        }}
        {...(props.onRowAction ? { onRowAction: props.onRowAction } : {})}
      />
    </QueryClientProvider>
  );
}

function renderScreen(
  initial: ListSearch & { groupId?: number },
  fetcher: Fetcher,
  onRowAction?: (row: Item) => void,
) {
  return renderWithProviders(
    <Screen initial={initial} fetcher={fetcher} {...(onRowAction ? { onRowAction } : {})} />,
  );
}

const answer = (rows: Item[], total = rows.length) => Promise.resolve({ rows, total });

function sortButton(header: string) {
  return within(screen.getByRole('columnheader', { name: header })).getByRole('button');
}

// The first render of the table pulls in most of the component library, which
// takes several seconds on a busy machine.
describe('DataTable', { timeout: 20_000 }, () => {
  it('fetches with the normalised list state and cycles a header through its directions', async () => {
    const fetcher = vi.fn<Fetcher>(() => answer(ITEMS, 2));
    renderScreen({ page: 0, pageSize: 500, sort: 'name:up', groupId: 7 }, fetcher);

    expect(await screen.findByText('Bút bi')).toBeInTheDocument();
    expect(fetcher).toHaveBeenCalledWith({ page: 1, pageSize: 50 });
    expect(client.getQueryCache().getAll()[0]?.queryKey).toEqual([
      'items',
      'list',
      7,
      1,
      50,
      '',
      '',
    ]);
    expect(screen.getByText('1–2 / 2')).toBeInTheDocument();
    // The numeric column shows the quantity format; the column without a field never sorts.
    expect(screen.getByText('1.200')).toBeInTheDocument();
    expect(
      within(screen.getByRole('columnheader', { name: 'Ghi chú' })).queryByRole('button'),
    ).toBe(null);

    // Text in the first row: ascending, descending, unsorted.
    fireEvent.click(sortButton('Tên'));
    expect(screen.getByRole('columnheader', { name: 'Tên' })).toHaveAttribute(
      'aria-sort',
      'ascending',
    );
    fireEvent.click(sortButton('Tên'));
    expect(screen.getByRole('columnheader', { name: 'Tên' })).toHaveAttribute(
      'aria-sort',
      'descending',
    );
    // Shift adds the number column as a further key, largest first.
    fireEvent.click(sortButton('Số lượng'), { shiftKey: true });
    // A plain click on a key that is not the last makes it the only key, one step on;
    // from descending that step would be unsorted, so it sorts ascending.
    fireEvent.click(sortButton('Tên'));
    fireEvent.click(sortButton('Tên'));
    fireEvent.click(sortButton('Tên'));

    expect(changes.map((c) => c.sort)).toEqual([
      'name:asc',
      'name:desc',
      'name:desc,qty:desc',
      'name:asc',
      'name:desc',
      undefined,
    ]);
    expect(changes.every((c) => c.page === 1 && c.pageSize === 50 && c.q === undefined)).toBe(true);
    await waitFor(() => {
      expect(fetcher).toHaveBeenCalledWith({ page: 1, pageSize: 50, sort: 'name:desc,qty:desc' });
    });
  });

  it('shows the empty state, sorts an empty table descending first, and clears the search', async () => {
    const fetcher = vi.fn<Fetcher>(() => answer([], 0));
    renderScreen({ q: 'xyz', page: 2, groupId: 3 }, fetcher);

    expect(await screen.findByText('Không có dữ liệu')).toBeInTheDocument();
    expect(screen.getByText('0–0 / 0')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Trang cuối' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '1' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '2' })).toBe(null);

    fireEvent.click(sortButton('Tên'));
    expect(changes.at(-1)).toEqual({ page: 1, pageSize: 50, sort: 'name:desc', q: 'xyz' });

    fireEvent.click(screen.getByRole('button', { name: 'Xóa bộ lọc' }));
    expect(changes.at(-1)).toEqual({ page: 1, pageSize: 50, sort: 'name:desc', q: undefined });
    expect(screen.getByRole('textbox', { name: 'Tìm kiếm' })).toHaveValue('');
    await waitFor(() => {
      expect(fetcher).toHaveBeenLastCalledWith({ page: 1, pageSize: 50, sort: 'name:desc' });
    });
    // Without a search text there is nothing to clear.
    expect(screen.queryByRole('button', { name: 'Xóa bộ lọc' })).toBe(null);
  });

  it('searches once typing pauses for 300 ms, and not for text that settles unchanged', async () => {
    vi.useFakeTimers();
    const fetcher = vi.fn<Fetcher>(() => answer(ITEMS));
    renderScreen({ page: 4 }, fetcher);
    const box = screen.getByRole('textbox', { name: 'Tìm kiếm' });
    const type = (value: string) => {
      fireEvent.change(box, { target: { value } });
    };

    for (const value of ['a', 'ab', 'abc', 'ab', 'a', '', 'a', 'ab', 'abc']) {
      type(value);
      await act(() => vi.advanceTimersByTimeAsync(50));
    }
    await act(() => vi.advanceTimersByTimeAsync(249));
    expect(changes).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(changes).toEqual([{ page: 1, pageSize: 50, sort: undefined, q: 'abc' }]);

    // Erasing and re-typing the settled text within the pause sends nothing.
    type('');
    await act(() => vi.advanceTimersByTimeAsync(200));
    type('abc');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    // Text of spaces only removes the search.
    type('   ');
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(changes).toEqual([
      { page: 1, pageSize: 50, sort: undefined, q: 'abc' },
      { page: 1, pageSize: 50, sort: undefined, q: undefined },
    ]);
    expect(fetcher.mock.calls.map(([query]) => query.q)).toEqual([undefined, 'abc', undefined]);
  });

  it('takes a search text that changes in the address', async () => {
    const fetcher = vi.fn<Fetcher>(() => answer(ITEMS));
    // Stands for the back button: the address's search text changes under the table.
    function Address() {
      const [q, setQ] = useState('bút');
      return (
        <QueryClientProvider client={client}>
          <button
            type="button"
            onClick={() => {
              setQ('giấy');
            }}
          >
            Quay lại
          </button>
          <DataTable
            columns={COLUMNS}
            cacheKey={['items']}
            fetcher={fetcher}
            search={{ q }}
            onSearchChange={(change) => changes.push(change)}
          />
        </QueryClientProvider>
      );
    }
    renderWithProviders(<Address />);
    const box = screen.getByRole('textbox', { name: 'Tìm kiếm' });
    expect(box).toHaveValue('bút');
    fireEvent.click(screen.getByRole('button', { name: 'Quay lại' }));
    expect(box).toHaveValue('giấy');
    await new Promise((resolve) => setTimeout(resolve, 350));
    // Following the address is no search of the table's own.
    expect(changes).toEqual([]);
  });

  it('keeps the previous rows on screen while the next page loads', async () => {
    let finish: (result: ListResult<Item>) => void = () => undefined;
    const fetcher = vi.fn<Fetcher>((query) =>
      query.page === 1
        ? answer(ITEMS, 120)
        : new Promise((resolve) => {
            finish = resolve;
          }),
    );
    renderScreen({}, fetcher);
    await screen.findByText('Bút bi');
    expect(screen.getByText('1–50 / 120')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: '2' }));
    await waitFor(() => {
      expect(fetcher).toHaveBeenCalledWith({ page: 2, pageSize: 50 });
    });
    expect(screen.getByText('Bút bi')).toBeInTheDocument();
    expect(screen.getByRole('table')).toHaveAttribute('aria-busy', 'true');

    act(() => {
      finish({ rows: [{ id: 3, name: 'Kẹp giấy', qty: 7, note: null }], total: 120 });
    });
    expect(await screen.findByText('Kẹp giấy')).toBeInTheDocument();
    expect(screen.queryByText('Bút bi')).toBe(null);
    expect(screen.getByText('51–100 / 120')).toBeInTheDocument();
  });

  it('goes back to page 1 when the page size changes', async () => {
    const fetcher = vi.fn<Fetcher>(() => answer(ITEMS, 1234));
    renderScreen({ page: 3, sort: 'name' }, fetcher);
    await screen.findByText('Bút bi');
    expect(screen.getByText('101–150 / 1.234')).toBeInTheDocument();

    await userEvent.setup().click(screen.getByRole('combobox', { name: 'Số dòng mỗi trang' }));
    // jsdom never finishes the list's opening transition, so the options stay hidden to it.
    const options = await screen.findAllByRole('option', { hidden: true });
    expect(options.map((option) => option.textContent)).toEqual(['20', '50', '100', '200']);
    const twenty = options[0];
    if (!twenty) throw new Error('no page size choices');
    fireEvent.click(twenty);
    expect(changes).toEqual([{ page: 1, pageSize: 20, sort: 'name:asc', q: undefined }]);
  });

  it('shows a failure in place of the table and fetches again on "Thử lại"', async () => {
    const fetcher = vi
      .fn<Fetcher>()
      .mockRejectedValueOnce(
        new ApiError('Bạn không có quyền thực hiện thao tác này', { status: 403 }),
      )
      .mockImplementation(() => answer(ITEMS));
    renderScreen({ q: 'bút' }, fetcher);

    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Không tải được dữ liệu');
    expect(alert).toHaveTextContent('Bạn không có quyền thực hiện thao tác này');
    expect(screen.queryByRole('table')).toBe(null);
    // The search box and the footer stay.
    expect(screen.getByRole('textbox', { name: 'Tìm kiếm' })).toHaveValue('bút');
    expect(screen.getByText('0–0 / 0')).toBeInTheDocument();

    fireEvent.click(within(alert).getByRole('button', { name: 'Thử lại' }));
    expect(await screen.findByText('Bút bi')).toBeInTheDocument();
    expect(fetcher).toHaveBeenCalledTimes(2);
  });

  it('opens a row with a click or Enter, but not through a control inside it', async () => {
    const opened = vi.fn();
    const columns: DataTableColumn<Item>[] = [
      ...COLUMNS,
      { header: 'Thao tác', render: () => <button type="button">Sửa</button> },
    ];
    const fetcher = vi.fn<Fetcher>(() => answer(ITEMS));
    renderWithProviders(
      <QueryClientProvider client={client}>
        <DataTable
          columns={columns}
          cacheKey={['items']}
          fetcher={fetcher}
          search={{}}
          onSearchChange={vi.fn()}
          onRowAction={opened}
        />
      </QueryClientProvider>,
    );
    const row = (await screen.findByText('Giấy A4')).closest('tr');
    if (!row) throw new Error('no row');
    expect(row).toHaveAttribute('tabindex', '0');

    fireEvent.click(within(row).getByText('Ram 500 tờ'));
    fireEvent.keyDown(row, { key: 'Enter' });
    fireEvent.click(within(row).getByRole('button', { name: 'Sửa' }));
    expect(opened.mock.calls).toEqual([[ITEMS[1]], [ITEMS[1]]]);
  });
});
