import type { MouseEvent } from 'react';

import { isDesktopShell, shellWindow } from '../core/shell';

// A window command only fails when the shell is going away; nothing useful
// can be told to the user then.
const ignore = (): undefined => undefined;

// Presses on these keep their own meaning instead of moving the window.
const INTERACTIVE = 'button, a, input, select, textarea, [role="button"]';

/**
 * Moves the frameless window from a press on a title bar or header. The
 * shell's web view has no CSS drag regions, so a press of the primary button
 * asks the shell to start the move itself. The second press of a double click
 * maximises or restores the window instead; it is recognised here rather than
 * by a dblclick listener because the native move started by the first press
 * may swallow the click that follows it.
 */
export function moveWindowFromPress(event: MouseEvent<HTMLElement>): void {
  if (!isDesktopShell() || event.button !== 0) return;
  const target = event.target;
  // React also delivers presses from portals (tooltips, dialogs, resize
  // handles) opened by the bar's children; only presses on the bar itself count.
  if (!(target instanceof Element) || !event.currentTarget.contains(target)) return;
  if (target.closest(INTERACTIVE)) return;
  event.preventDefault();
  if (event.detail >= 2) void shellWindow.toggleMaximize().catch(ignore);
  else void shellWindow.startDrag().catch(ignore);
}
