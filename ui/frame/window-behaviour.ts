// The window behaves as a desktop program rather than a web page, on every
// screen: no context menu, none of the browser's reload, zoom, save or
// developer keys, nothing to drag out of it or drop into it, and links to the
// outside world open in the user's own applications instead of replacing the
// program inside its window.
import { isDesktopShell, openWithDefaultHandler } from '../core/shell';

const ZOOM_KEYS = new Set(['+', '-', '=', '0', '_']);
const DEVTOOLS_KEYS = new Set(['i', 'j', 'c']);
const PAGE_KEYS = new Set(['u', 's', 'r']);

/**
 * Whether a key press is one of the browser's own commands that the program
 * switches off. Command (Meta) counts as Ctrl, since it stands in its place
 * on a Mac keyboard.
 */
export function isBlockedKey(
  event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>,
) {
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  if (key === 'F12' || key === 'F5') return true;
  if (!event.ctrlKey && !event.metaKey) return false;
  if (ZOOM_KEYS.has(key) || PAGE_KEYS.has(key)) return true;
  return event.shiftKey && DEVTOOLS_KEYS.has(key);
}

const OPENABLE = new Set(['http:', 'https:', 'mailto:', 'tel:']);

/**
 * The address a click on `href` should open outside the window, or undefined
 * when the window itself should follow it: only web addresses of another
 * origin, and mail and telephone addresses.
 */
export function externalAddress(href: string, base: string): string | undefined {
  let url: URL;
  try {
    url = new URL(href, base);
  } catch {
    return undefined;
  }
  if (!OPENABLE.has(url.protocol)) return undefined;
  if (url.protocol === 'mailto:' || url.protocol === 'tel:') return url.href;
  return url.origin === new URL(base).origin ? undefined : url.href;
}

function linkOf(event: Event): HTMLAnchorElement | HTMLAreaElement | undefined {
  for (const node of event.composedPath()) {
    if (
      (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) &&
      node.hasAttribute('href')
    ) {
      return node;
    }
  }
  return undefined;
}

const DRAGGABLE = 'a, img, svg, area';

/** Hands an address to the system, or to a new tab outside the desktop shell. */
function defaultOpener(address: string): boolean {
  if (isDesktopShell()) {
    void openWithDefaultHandler(address).catch(() => undefined);
    return true;
  }
  // A plain browser already sends mail and telephone addresses to their
  // handlers without leaving the page.
  if (!address.startsWith('http')) return false;
  window.open(address, '_blank', 'noopener,noreferrer');
  return true;
}

export interface WindowBehaviourOptions {
  /** Opens an external address; answers false to let the browser follow the link itself. */
  openExternal?: (address: string) => boolean;
}

/**
 * Puts the window-wide behaviour in force; answers the function that removes
 * it again. The listeners sit on the window in the bubbling phase, so that
 * every screen's own handlers have run first: a screen that saves with Ctrl+S
 * still sees the key, a screen that accepts drops still gets them, and a link
 * a screen has handled (the router's own links) is left alone.
 */
export function installWindowBehaviour(
  target: Window = window,
  { openExternal = defaultOpener }: WindowBehaviourOptions = {},
): () => void {
  const onContextMenu = (event: Event) => {
    event.preventDefault();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (isBlockedKey(event)) event.preventDefault();
  };
  const onWheel = (event: WheelEvent) => {
    if (event.ctrlKey || event.metaKey) event.preventDefault();
  };
  const onDragStart = (event: DragEvent) => {
    const origin = event.target instanceof Element ? event.target : null;
    if (origin?.closest(DRAGGABLE)) event.preventDefault();
  };
  const onDragOver = (event: DragEvent) => {
    if (event.defaultPrevented) return;
    // Without this the browser would open a file dropped on the window in
    // place of the program.
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'none';
  };
  const onDrop = (event: DragEvent) => {
    if (!event.defaultPrevented) event.preventDefault();
  };
  const onClick = (event: MouseEvent) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = linkOf(event);
    if (!link) return;
    const address = externalAddress(link.href, target.document.baseURI);
    if (address !== undefined && openExternal(address)) event.preventDefault();
  };

  const listeners: [string, EventListener, AddEventListenerOptions?][] = [
    ['contextmenu', onContextMenu],
    ['keydown', onKeyDown as EventListener],
    // Not passive, or the zoom could not be refused.
    ['wheel', onWheel as EventListener, { passive: false }],
    ['dragstart', onDragStart as EventListener],
    ['dragover', onDragOver as EventListener],
    ['drop', onDrop as EventListener],
    ['click', onClick as EventListener],
  ];
  for (const [type, listener, options] of listeners)
    target.addEventListener(type, listener, options);
  return () => {
    for (const [type, listener] of listeners) target.removeEventListener(type, listener);
  };
}
