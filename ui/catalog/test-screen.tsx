import { QueryClientProvider } from '@tanstack/react-query';
import {
  createMemoryHistory,
  createRootRoute,
  createRouter,
  RouterProvider,
  type AnyRouter,
} from '@tanstack/react-router';
import { configure, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useEffect, useState, type ReactElement } from 'react';
import { vi } from 'vitest';

import type { RoleCode } from '../core/permissions';
import { createQueryClient } from '../core/query';
import { AuthProvider, useAuth, type User } from '../core/session';
import { renderWithProviders } from '../core/test-render';

// Whole screens with a router, a session and a result cache take a while to
// settle on a busy machine; waiting a little longer than the default keeps
// the tests about behaviour rather than speed.
configure({ asyncUtilTimeout: 4000 });
vi.setConfig({ testTimeout: 20_000 });

// Test support for the catalog screens: a signed-in user of a chosen role, a
// result cache, and a router whose address the tests can read. The fake
// server must answer GET auth/me with `userOf(role)`.

export function userOf(role: RoleCode): User {
  return {
    id: 7,
    username: `nv_${role}`,
    fullName: `Nhân viên ${role}`,
    email: null,
    role,
    isActive: true,
  };
}

function SignedIn({ router }: { router: AnyRouter }) {
  const { user } = useAuth();
  return user ? <RouterProvider router={router} /> : null;
}

/**
 * Renders a screen at `path` for a signed-in user (the fake server decides
 * who) and answers the router, whose location shows where the screen went.
 */
export function renderScreen(draw: () => ReactElement, path = '/') {
  window.localStorage.setItem('tk.token', 'test-token');
  const root = createRootRoute({ component: draw });
  const router = createRouter({
    routeTree: root,
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  const client = createQueryClient({ onFailure: () => undefined });
  renderWithProviders(
    <QueryClientProvider client={client}>
      <AuthProvider>
        <SignedIn router={router} />
      </AuthProvider>
    </QueryClientProvider>,
  );
  return { router, client };
}

interface ListScreenProps<S> {
  search: S;
  onSearchChange: (change: { [K in keyof S]?: S[K] | undefined }) => void;
}

/**
 * Renders a list screen whose search values live in the test, merged the way
 * the route merges them; `search()` answers the values of the moment.
 */
export function renderListScreen<S extends object>(
  Screen: (props: ListScreenProps<S>) => ReactElement,
  initial: S,
) {
  const latest = { current: initial };
  function Host() {
    const [search, setSearch] = useState<S>(initial);
    useEffect(() => {
      latest.current = search;
    }, [search]);
    return (
      <Screen
        search={search}
        onSearchChange={(change) => {
          setSearch((current) => {
            const merged = Object.entries({ ...current, ...change });
            return Object.fromEntries(merged.filter(([, value]) => value !== undefined)) as S;
          });
        }}
      />
    );
  }
  const rendered = renderScreen(() => <Host />);
  return { ...rendered, search: () => latest.current };
}

/** The dialog that is open now (the topmost one when several are). */
export async function openDialog(name: string): Promise<HTMLElement> {
  return screen.findByRole('dialog', { name });
}

/**
 * The options a choice list offers once opened. jsdom never finishes the
 * list's opening transition, so the options count as hidden to it; they are
 * looked up inside the list that this box controls.
 */
export async function openChoices(box: HTMLElement): Promise<HTMLElement[]> {
  await userEvent.setup().click(box);
  const list = await waitFor(() => {
    const id = box.getAttribute('aria-controls');
    const found = id === null ? null : document.getElementById(id);
    if (!found) throw new Error('the choice list did not open');
    return found;
  });
  return within(list).queryAllByRole('option', { hidden: true });
}

/** Opens a choice list and picks the option with this text. */
export async function choose(box: HTMLElement, text: string): Promise<void> {
  const option = (await openChoices(box)).find((o) => o.textContent === text);
  if (!option) throw new Error(`no option "${text}"`);
  await userEvent.setup().click(option);
}
