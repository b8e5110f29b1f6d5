// Small pieces every route file uses: the search check in the router's terms,
// merging a screen's search change into its address, and numeric record ids.
import { useNavigate, type SearchMiddleware, type SearchSchemaInput } from '@tanstack/react-router';
import { useCallback, type FunctionComponent } from 'react';

import type { SearchChange } from '../core/list-query';
import { mergeSearch } from './search-params';
import { recordId, type RawSearch } from './search-schemas';

/**
 * A route's `validateSearch` from one of the search checks. Links and
 * navigation may leave out any key, since the check fills in the defaults.
 */
export function searchSchema<S extends object>(check: (raw: RawSearch) => S) {
  return (raw: Partial<S> & SearchSchemaInput): S => check(raw);
}

/**
 * Keeps the defaults a search check fills in out of the address. The router
 * writes the checked values back into the address it opens; without this,
 * entering /kho/ton-kho would turn the address into one with the default
 * sort spelled out, and a signed-out visitor would be asked to come back to
 * an address other than the one typed. A value equal to its default means
 * the same whether it is written or not.
 */
export function withoutDefaults<S extends object>(
  check: (raw: RawSearch) => S,
): SearchMiddleware<S> {
  return ({ search, next }) => {
    // Asked each time, since the report periods default to today's dates.
    const defaults = new Map<string, unknown>(Object.entries(check({})));
    const kept = Object.entries(next(search)).filter(
      ([key, value]) => !(defaults.has(key) && defaults.get(key) === value),
    );
    return Object.fromEntries(kept) as S;
  };
}

/**
 * The search change callback of a screen: merges the change into the current
 * search values (a key set to undefined goes away) and opens the result as a
 * new history entry, so that the back button returns to the previous filters.
 */
export function useSearchChange<S extends object>(): SearchChange<S> {
  const navigate = useNavigate();
  return useCallback(
    (change) => {
      void navigate({
        to: '.',
        search: (current: object) => mergeSearch(current as S, change),
      });
    },
    [navigate],
  );
}

/**
 * Path parameters of a record taken by its numeric id. Any segment that is
 * no positive integer matches no route, rather than opening a record that
 * cannot exist.
 */
export const numericIdParams = {
  parse: ({ id }: { id: string }): { id: number } | false => {
    const number = recordId(id);
    return number === undefined ? false : { id: number };
  },
  stringify: ({ id }: { id: number }) => ({ id: String(id) }),
};

interface Preloadable {
  preload?: (() => Promise<void> | undefined) | undefined;
}

/**
 * A route component that draws a lazily loaded screen. The router preloads a
 * route's component when the pointer rests on a link to it; this passes that
 * on to the screen, so its code is fetched before the click.
 */
export function withPreload<P extends object>(
  page: FunctionComponent<P>,
  screen: Preloadable,
): FunctionComponent<P> & { preload: () => Promise<void> } {
  return Object.assign(page, {
    preload: async () => {
      // The lazy component drops its preload once the code has arrived.
      await screen.preload?.();
    },
  });
}
