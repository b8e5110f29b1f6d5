import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { externalAddress, installWindowBehaviour, isBlockedKey } from './window-behaviour';

/** The element `selector` finds; a test fixture without it is a mistake in the test. */
function find(selector: string): Element {
  const element = document.querySelector(selector);
  if (!element) throw new Error(`no ${selector} in the fixture`);
  return element;
}

type Key = Parameters<typeof isBlockedKey>[0];
const press = (key: string, mods: Partial<Omit<Key, 'key'>> = {}): Key => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  ...mods,
});
const ctrl = { ctrlKey: true };
const ctrlShift = { ctrlKey: true, shiftKey: true };

describe('blocked keys', () => {
  it.each<[string, Key, boolean]>([
    ['F12', press('F12'), true],
    ['F5', press('F5'), true],
    ['Ctrl+Shift+I', press('I', ctrlShift), true],
    ['Ctrl+Shift+J', press('J', ctrlShift), true],
    ['Ctrl+Shift+C', press('C', ctrlShift), true],
    ['Ctrl+U', press('u', ctrl), true],
    ['Ctrl+S', press('s', ctrl), true],
    ['Cmd+S', press('s', { metaKey: true }), true],
    ['Ctrl+R', press('r', ctrl), true],
    ['Ctrl+Shift+R', press('R', ctrlShift), true],
    ['Ctrl++', press('+', ctrlShift), true],
    ['Ctrl+-', press('-', ctrl), true],
    ['Ctrl+=', press('=', ctrl), true],
    ['Ctrl+0', press('0', ctrl), true],
    ['Ctrl+_', press('_', ctrlShift), true],
    // Ordinary editing keeps working.
    ['Ctrl+C', press('c', ctrl), false],
    ['Ctrl+V', press('v', ctrl), false],
    ['Ctrl+I without Shift', press('i', ctrl), false],
    ['Shift+I', press('I', { shiftKey: true }), false],
    ['plain 0', press('0'), false],
    ['plain s', press('s'), false],
    ['F1', press('F1'), false],
    ['Enter', press('Enter', ctrl), false],
  ])('%s: %s', (_name, key, blocked) => {
    expect(isBlockedKey(key)).toBe(blocked);
  });
});

describe('external addresses', () => {
  const base = 'http://localhost:3000/kho/ton-kho';
  it.each<[string, string | undefined]>([
    ['https://example.com/a?b=1', 'https://example.com/a?b=1'],
    ['http://localhost:8080/', 'http://localhost:8080/'],
    ['mailto:kho@example.com', 'mailto:kho@example.com'],
    ['tel:+84901234567', 'tel:+84901234567'],
    ['/danh-muc/kho', undefined],
    ['http://localhost:3000/bao-cao/the-kho', undefined],
    ['javascript:alert(1)', undefined],
    ['file:///etc/passwd', undefined],
    ['ftp://example.com/x', undefined],
  ])('%s → %s', (href, address) => {
    expect(externalAddress(href, base)).toBe(address);
  });
});

describe('installed on the window', () => {
  let uninstall: () => void;
  let opened: string[];
  let openAnswer: boolean;

  beforeEach(() => {
    opened = [];
    openAnswer = true;
    uninstall = installWindowBehaviour(window, {
      openExternal: (address) => {
        opened.push(address);
        return openAnswer;
      },
    });
  });

  afterEach(() => {
    uninstall();
    document.body.innerHTML = '';
  });

  const dispatch = (target: EventTarget, event: Event) => {
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  const cancelable = { bubbles: true, cancelable: true };

  it('has no context menu', () => {
    expect(dispatch(document.body, new MouseEvent('contextmenu', cancelable))).toBe(true);
  });

  it('refuses blocked keys but lets a screen see its own Ctrl+S first', () => {
    const form = document.body.appendChild(document.createElement('form'));
    const saved = vi.fn();
    form.addEventListener('keydown', saved);
    expect(
      dispatch(form, new KeyboardEvent('keydown', { key: 's', ctrlKey: true, ...cancelable })),
    ).toBe(true);
    expect(saved).toHaveBeenCalledOnce();
    expect(dispatch(form, new KeyboardEvent('keydown', { key: 'a', ...cancelable }))).toBe(false);
  });

  it('refuses zooming with Ctrl and the mouse wheel, not plain scrolling', () => {
    expect(dispatch(document.body, new WheelEvent('wheel', { ctrlKey: true, ...cancelable }))).toBe(
      true,
    );
    expect(dispatch(document.body, new WheelEvent('wheel', cancelable))).toBe(false);
  });

  it('lets no image, link or icon be dragged', () => {
    document.body.innerHTML =
      '<img alt=""><a href="/x"><span>link</span></a><svg><path></path></svg><p>text</p>';
    const dragFrom = (selector: string) =>
      dispatch(find(selector), new Event('dragstart', cancelable));
    expect(dragFrom('img')).toBe(true);
    expect(dragFrom('a span')).toBe(true);
    expect(dragFrom('svg path')).toBe(true);
    expect(dragFrom('p')).toBe(false);
  });

  it('takes no drops, unless a screen has accepted them itself', () => {
    expect(dispatch(document.body, new Event('dragover', cancelable))).toBe(true);
    expect(dispatch(document.body, new Event('drop', cancelable))).toBe(true);

    const zone = document.body.appendChild(document.createElement('div'));
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
    });
    const accepted = new Event('dragover', cancelable);
    zone.dispatchEvent(accepted);
    expect(accepted.defaultPrevented).toBe(true);
  });

  describe('link clicks', () => {
    // Whether the window would have followed the link; jsdom cannot navigate,
    // so the last listener stops every click after looking at it.
    let followed: boolean | undefined;
    const last = (event: Event) => {
      followed = !event.defaultPrevented;
      event.preventDefault();
    };
    beforeEach(() => {
      followed = undefined;
      window.addEventListener('click', last);
    });
    afterEach(() => {
      window.removeEventListener('click', last);
    });

    const click = (href: string, init: MouseEventInit = {}) => {
      document.body.innerHTML = `<a href="${href}"><b>go</b></a>`;
      find('b').dispatchEvent(new MouseEvent('click', { ...cancelable, ...init }));
    };

    it('opens outside addresses with the system, and follows in-app ones', () => {
      click('https://example.com/help');
      click('mailto:kho@example.com');
      expect(opened).toEqual(['https://example.com/help', 'mailto:kho@example.com']);
      expect(followed).toBe(false);

      click(`${window.location.origin}/kho/ton-kho`);
      click('/danh-muc/kho');
      expect(opened).toHaveLength(2);
      expect(followed).toBe(true);
    });

    it('leaves alone links a screen has handled, other buttons, and what the opener declines', () => {
      const handled = (event: Event) => {
        event.preventDefault();
      };
      document.addEventListener('click', handled);
      click('https://example.com/');
      document.removeEventListener('click', handled);
      click('https://example.com/', { button: 1 });
      expect(opened).toEqual([]);

      openAnswer = false;
      click('tel:19001234');
      expect(opened).toEqual(['tel:19001234']);
      expect(followed).toBe(true);
    });
  });
});

describe('the default opener', () => {
  afterEach(() => {
    delete (window as unknown as { __tavelo?: unknown }).__tavelo;
    document.body.innerHTML = '';
  });

  const clickLink = (href: string) => {
    const uninstall = installWindowBehaviour();
    document.body.innerHTML = `<a href="${href}">go</a>`;
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    find('a').dispatchEvent(event);
    uninstall();
    return event.defaultPrevented;
  };

  it('hands the address to the desktop shell', () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    Object.defineProperty(window, '__tavelo', {
      value: { invoke, listen: () => () => undefined },
      configurable: true,
    });
    expect(clickLink('https://example.com/a')).toBe(true);
    expect(invoke).toHaveBeenCalledWith('open_external', { url: 'https://example.com/a' });
  });

  it('opens a new tab in a plain browser', () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    expect(clickLink('https://example.com/a')).toBe(true);
    expect(open).toHaveBeenCalledWith('https://example.com/a', '_blank', 'noopener,noreferrer');
  });
});
