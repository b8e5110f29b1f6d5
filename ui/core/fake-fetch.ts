import { vi } from 'vitest';

/** What a fake answer may be: a ready Response, a JSON body with a status, or a failure. */
export type FakeAnswer = Response | { status?: number; json?: unknown } | Error | DOMException;

export type FakeHandler = (request: {
  url: URL;
  init: RequestInit;
}) => FakeAnswer | Promise<FakeAnswer>;

/** Builds a JSON answer the way the Warehouse API sends it. */
export function jsonResponse(body: unknown, status = 200, statusText = ''): Response {
  return new Response(JSON.stringify(body), {
    status,
    statusText,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
  });
}

function toResponse(answer: Exclude<FakeAnswer, Error | DOMException>): Response {
  return answer instanceof Response ? answer : jsonResponse(answer.json, answer.status ?? 200);
}

/**
 * Replaces fetch with a fake Warehouse API. Routes are "METHOD path" (the path
 * after the server address, without the query); an unknown route answers 404.
 * The returned mock records every call.
 */
export function installFakeFetch(routes: Record<string, FakeHandler | FakeAnswer>) {
  const mock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = new URL(
      typeof input === 'string' ? input : input instanceof URL ? input.href : input.url,
    );
    const key = `${init.method ?? 'GET'} ${url.pathname.replace(/^\/+/, '')}`;
    const route = routes[key];
    if (init.signal?.aborted) throw new DOMException('The operation was aborted.', 'AbortError');
    if (route === undefined) return jsonResponse({ message: `no fake route for ${key}` }, 404);
    const answer = typeof route === 'function' ? await route({ url, init }) : route;
    if (answer instanceof Error || answer instanceof DOMException) throw answer;
    return toResponse(answer);
  });
  vi.stubGlobal('fetch', mock);
  return mock;
}

/** The headers a recorded fetch call sent, as a plain record. */
export function sentHeaders(init: RequestInit | undefined): Record<string, string> {
  return Object.fromEntries(new Headers(init?.headers).entries());
}
