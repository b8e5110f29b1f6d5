import { notifications } from '@mantine/notifications';
import {
  MutationCache,
  QueryCache,
  QueryClient,
  useMutation,
  useQueryClient,
  type QueryKey,
  type UseMutationResult,
} from '@tanstack/react-query';

import { useCallback, useRef } from 'react';

import { ApiError, errorMessage } from './api-client';

export const FRESH_MS = 30_000;
export const UNUSED_DROP_MS = 5 * 60_000;
export const RETRY_DELAY_MS = 1_000;

/** Shows a failure the way every screen does: a red notification with the error's text. */
export function notifyFailure(error: unknown): void {
  notifications.show({ color: 'red', message: errorMessage(error) });
}

/**
 * A refusal in the 400–499 range will be given again for the same request, so
 * only failures without an answer and server faults are worth one more try.
 */
function isFinal(error: unknown): boolean {
  return (
    error instanceof ApiError &&
    error.status !== undefined &&
    error.status >= 400 &&
    error.status < 500
  );
}

// Writes tagged this way report their failures on their own screen only.
const DIRECT = { direct: true } as const;

export interface QueryClientOptions {
  /** Where failures of reads and tracked writes are shown; a red notification by default. */
  onFailure?: (error: unknown) => void;
}

/** The result cache that every screen reads the server through. */
export function createQueryClient({
  onFailure = notifyFailure,
}: QueryClientOptions = {}): QueryClient {
  return new QueryClient({
    // Both callbacks see a failure only once it is final: a read after its
    // retry, a write at once.
    queryCache: new QueryCache({ onError: onFailure }),
    mutationCache: new MutationCache({
      onError: (error, _variables, _context, mutation) => {
        if (mutation.meta?.['direct'] !== true) onFailure(error);
      },
    }),
    defaultOptions: {
      queries: {
        staleTime: FRESH_MS,
        gcTime: UNUSED_DROP_MS,
        retry: (failureCount, error) => failureCount < 1 && !isFinal(error),
        retryDelay: RETRY_DELAY_MS,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
      },
      mutations: { retry: false },
    },
  });
}

/**
 * Marks every cached result whose key begins with one of `prefixes` as stale;
 * what is on screen is fetched again.
 */
export async function invalidatePrefixes(
  client: QueryClient,
  prefixes: readonly QueryKey[],
): Promise<void> {
  await Promise.all(prefixes.map((queryKey) => client.invalidateQueries({ queryKey })));
}

export interface WriteOptions<TData, TVariables> {
  /** The request itself, usually one `callApi`. */
  write: (variables: TVariables) => Promise<TData>;
  /** Key prefixes whose cached results the write changes. */
  invalidates?: readonly QueryKey[] | ((data: TData, variables: TVariables) => readonly QueryKey[]);
  onSuccess?: (data: TData, variables: TVariables) => void;
}

function useWrite<TData, TVariables>(
  options: WriteOptions<TData, TVariables>,
  direct: boolean,
): UseMutationResult<TData, Error, TVariables> {
  const client = useQueryClient();
  const { write, invalidates, onSuccess } = options;
  const running = useRef(false);
  const mutation = useMutation<TData, Error, TVariables>({
    mutationFn: write,
    ...(direct ? { meta: DIRECT } : {}),
    onSuccess: async (data, variables) => {
      const prefixes =
        typeof invalidates === 'function' ? invalidates(data, variables) : invalidates;
      if (prefixes) await invalidatePrefixes(client, prefixes);
      onSuccess?.(data, variables);
    },
    onSettled: () => {
      running.current = false;
    },
  });
  // Presses that arrive before the screen shows the first write as running
  // (a double click, Ctrl+S twice in a row) must not send the record twice,
  // so a write is ignored while the previous one is still under way.
  const { mutate } = mutation;
  const mutateOnce = useCallback<typeof mutate>(
    (...call) => {
      if (running.current) return;
      running.current = true;
      mutate(...call);
    },
    [mutate],
  );
  return { ...mutation, mutate: mutateOnce };
}

/**
 * A write through the result cache: never retried, and a failure raises the
 * global red notification besides whatever the screen shows.
 */
export function useTrackedWrite<TData = unknown, TVariables = void>(
  options: WriteOptions<TData, TVariables>,
): UseMutationResult<TData, Error, TVariables> {
  return useWrite(options, false);
}

/**
 * A write whose failure only its screen reports (orders, stock documents,
 * contracts, attachments): never retried and never notified globally.
 */
export function useDirectWrite<TData = unknown, TVariables = void>(
  options: WriteOptions<TData, TVariables>,
): UseMutationResult<TData, Error, TVariables> {
  return useWrite(options, true);
}
