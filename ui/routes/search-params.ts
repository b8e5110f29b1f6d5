// How search parameters travel in the address. Every value is kept as the
// text the address holds (a repeated key gives a list of texts), and the
// route's own check decides what it means: "2" becomes page 2 there, while a
// search text "123" stays text. Writing turns numbers back into plain digits,
// so an address reads the same whether typed by hand or made by the program.

/** The address's query part (with or without its "?") as raw values. */
export function parseSearch(searchStr: string): Record<string, unknown> {
  const params = new URLSearchParams(searchStr.startsWith('?') ? searchStr.slice(1) : searchStr);
  const result: Record<string, string | string[]> = {};
  for (const [key, value] of params) {
    const earlier = result[key];
    if (earlier === undefined) result[key] = value;
    else if (Array.isArray(earlier)) earlier.push(value);
    else result[key] = [earlier, value];
  }
  return result;
}

function textOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') {
    return String(value);
  }
  return JSON.stringify(value);
}

/** The query part, "?" included, for search values; "" when none is set. */
export function stringifySearch(search: Record<string, unknown>): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(search)) {
    if (value === undefined || value === null) continue;
    if (Array.isArray(value)) {
      for (const item of value) params.append(key, textOf(item));
    } else {
      params.append(key, textOf(value));
    }
  }
  const text = params.toString();
  return text === '' ? '' : `?${text}`;
}

/**
 * The current search values with `change` merged in; a key that `change` sets
 * to undefined is removed rather than kept with no value.
 */
export function mergeSearch<S extends object>(
  current: S,
  change: { [K in keyof S]?: S[K] | undefined },
): S {
  const merged = Object.entries({ ...current, ...change });
  return Object.fromEntries(merged.filter(([, value]) => value !== undefined)) as S;
}
