import { execFileSync } from 'node:child_process';

/**
 * Pointer input and window listing on a private X server, for native windows
 * that WebDriver cannot reach (the shell's message boxes). Input goes through
 * the XTest extension, called from Python's ctypes so that no extra tool is
 * needed.
 */

// Every script starts by opening the display named by its first argument.
const OPEN_DISPLAY = `
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
d = x11.XOpenDisplay(sys.argv[1].encode())
if not d:
    sys.exit("cannot open display " + sys.argv[1])
d = ctypes.c_void_p(d)
`;

const CLICK = `${OPEN_DISPLAY}
xtst.XTestFakeMotionEvent(d, -1, int(sys.argv[2]), int(sys.argv[3]), 0)
xtst.XTestFakeButtonEvent(d, 1, 1, 0)
xtst.XTestFakeButtonEvent(d, 1, 0, 0)
x11.XFlush(d)
x11.XCloseDisplay(d)
`;

const DRAG = `${OPEN_DISPLAY}
x1, y1, x2, y2 = (int(v) for v in sys.argv[2:6])
xtst.XTestFakeMotionEvent(d, -1, x1, y1, 0)
xtst.XTestFakeButtonEvent(d, 1, 1, 0)
x11.XFlush(d)
time.sleep(0.5)
for i in range(1, 11):
    xtst.XTestFakeMotionEvent(d, -1, x1 + (x2 - x1) * i // 10, y1 + (y2 - y1) * i // 10, 0)
    x11.XFlush(d)
    time.sleep(0.05)
xtst.XTestFakeButtonEvent(d, 1, 0, 0)
x11.XFlush(d)
time.sleep(0.2)
x11.XCloseDisplay(d)
`;

/**
 * Presses the primary button at one point, holds it for half a second (so
 * that the page can react to the press), moves to another point and
 * releases it there.
 */
export function dragBetween(display: string, from: [number, number], to: [number, number]): void {
  execFileSync('python3', ['-c', DRAG, display, ...[...from, ...to].map((v) => String(Math.round(v)))]);
}

/** Clicks the primary button at a point of the screen. */
export function clickAt(display: string, x: number, y: number): void {
  execFileSync('python3', ['-c', CLICK, display, String(Math.round(x)), String(Math.round(y))]);
}

export interface XWindow {
  id: string;
  title: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The mapped top-level windows whose title is the given one. */
export function windowsTitled(display: string, title: string): XWindow[] {
  const tree = execFileSync('xwininfo', ['-display', display, '-root', '-children'], {
    encoding: 'utf8',
  });
  const found: XWindow[] = [];
  for (const line of tree.split('\n')) {
    const m = /^\s+(0x[0-9a-f]+) "(.*)": .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s/.exec(line);
    if (!m || m[2] !== title) continue;
    const state = execFileSync('xwininfo', ['-display', display, '-id', m[1]], { encoding: 'utf8' });
    if (!state.includes('IsViewable')) continue;
    found.push({
      id: m[1],
      title: m[2],
      width: Number(m[3]),
      height: Number(m[4]),
      x: Number(m[5]),
      y: Number(m[6]),
    });
  }
  return found;
}

/** The ids of the top-level windows, topmost first, as xwininfo lists them. */
export function stackingOrder(display: string): string[] {
  const tree = execFileSync('xwininfo', ['-display', display, '-root', '-children'], {
    encoding: 'utf8',
  });
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map((m) => m[1] ?? '');
}

const FOCUS = `${OPEN_DISPLAY}
x11.XDefaultRootWindow.restype = ctypes.c_ulong
root = x11.XDefaultRootWindow(d)
if len(sys.argv) > 2:
    x11.XSetInputFocus(d, ctypes.c_ulong(int(sys.argv[2], 16)), 1, 0)
    x11.XSync(d, 0)
window = ctypes.c_ulong()
revert = ctypes.c_int()
x11.XGetInputFocus(d, ctypes.byref(window), ctypes.byref(revert))
# The focus may sit on a child; the answer is its top-level ancestor.
current = window.value
while current not in (0, 1, root):
    parent = ctypes.c_ulong()
    root_ret = ctypes.c_ulong()
    children = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_uint()
    x11.XQueryTree(d, ctypes.c_ulong(current), ctypes.byref(root_ret), ctypes.byref(parent),
                   ctypes.byref(children), ctypes.byref(count))
    if children:
        x11.XFree(children)
    if parent.value == root:
        break
    current = parent.value
print(hex(current))
x11.XCloseDisplay(d)
`;

/** The top-level window holding the keyboard focus, as an id like xwininfo's. */
export function focusedWindow(display: string): string {
  return execFileSync('python3', ['-c', FOCUS, display], { encoding: 'utf8' }).trim();
}

/** Gives the keyboard focus to a window, as a click on it would. */
export function focusWindow(display: string, id: string): void {
  execFileSync('python3', ['-c', FOCUS, display, id]);
}
