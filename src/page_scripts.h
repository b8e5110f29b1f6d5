#pragma once
// Scripts every backend adds to the built-in page at document start, after
// its own bridge script has defined window.__tavelo. They only ever call
// commands through that bridge.
namespace tavelo {

/// The command the link opener calls with {"url": text}.
inline constexpr const char* OPEN_EXTERNAL_COMMAND = "open_external";

/// The link opener. A primary-button click on a link that the page has not
/// handled itself, whose target is "_blank" (on the link, or else on the
/// page's <base>) or that is made with Ctrl or Shift held, opens http:,
/// https:, mailto: and tel: addresses with the user's default application
/// instead of navigating. Clicks with Meta or Alt held are left alone. The
/// listener sits on the window in the bubbling phase, so the page's own
/// handlers (a router's links) have run before it looks at the click.
inline constexpr const char* LINK_OPENER_SCRIPT = R"JS((() => {
  "use strict";
  const bridge = window.__tavelo;
  if (!bridge) return;
  const OPENABLE = new Set(["http:", "https:", "mailto:", "tel:"]);
  const linkOf = (event) => {
    const path = typeof event.composedPath === "function" ? event.composedPath() : [];
    for (const node of path) {
      if ((node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) &&
          node.hasAttribute("href")) {
        return node;
      }
    }
    return null;
  };
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = linkOf(event);
    if (!link) return;
    const base = document.querySelector("base[target]");
    const target = (link.getAttribute("target") || (base && base.getAttribute("target")) || "")
      .trim().toLowerCase();
    if (target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href, document.baseURI);
    } catch {
      return;
    }
    if (!OPENABLE.has(url.protocol)) return;
    event.preventDefault();
    bridge.invoke("open_external", { url: url.href }).catch(() => undefined);
  });
})();)JS";

} // namespace tavelo
