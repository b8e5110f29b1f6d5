import { execFileSync } from 'node:child_process';

/**
 * Pointer input and window listing on a private X server, for native windows
 * that WebDriver cannot reach (the shell's message boxes). Input goes through
 * the XTest extension, called from Python's ctypes so that no extra tool is
 * needed.
 */

const CLICK = `
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
d = x11.XOpenDisplay(sys.argv[1].encode())
if not d:
    sys.exit("cannot open display " + sys.argv[1])
d = ctypes.c_void_p(d)
xtst.XTestFakeMotionEvent(d, -1, int(sys.argv[2]), int(sys.argv[3]), 0)
xtst.XTestFakeButtonEvent(d, 1, 1, 0)
xtst.XTestFakeButtonEvent(d, 1, 0, 0)
x11.XFlush(d)
x11.XCloseDisplay(d)
`;

const DRAG = `
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
d = x11.XOpenDisplay(sys.argv[1].encode())
if not d:
    sys.exit("cannot open display " + sys.argv[1])
d = ctypes.c_void_p(d)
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
