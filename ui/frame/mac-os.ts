/**
 * True on macOS, where the system draws its own window buttons at the top
 * left and the program's window controls must stay hidden.
 */
export function isMacOS(userAgent: string = navigator.userAgent): boolean {
  return userAgent.includes('Macintosh') || userAgent.includes('Mac OS X');
}
