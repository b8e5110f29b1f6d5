import '@testing-library/jest-dom/vitest';

import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

// jsdom implements neither media queries nor resize observation, and Mantine
// components use both; these stand-ins answer "no match" and never fire.
const ignore = (): void => undefined;

Object.defineProperty(window, 'matchMedia', {
  writable: true,
  configurable: true,
  value: (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addEventListener: ignore,
      removeEventListener: ignore,
      dispatchEvent: () => false,
    }) as unknown as MediaQueryList,
});

window.ResizeObserver = class {
  observe = ignore;
  unobserve = ignore;
  disconnect = ignore;
};

// jsdom lays nothing out and has no scrolling, while Mantine's choice lists
// scroll the active option into view when they open and the router restores
// the window's scroll position.
Element.prototype.scrollIntoView = ignore;
window.scrollTo = ignore;

afterEach(() => {
  cleanup();
  window.localStorage.clear();
});
