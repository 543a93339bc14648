// The right-click / long-press menu. One element (`context-menu`) in the page, refilled per use.

const LONG_PRESS_MS = 550;
// Right-clicks on these open their own menus, so the document-wide handler leaves them alone.
export const OWN_MENU_TARGETS = ".nav-btn[data-section-id], .group-card, #context-menu";

const menuElement = () => globalThis.document.getElementById("context-menu");

export function hideContextMenu() {
  const menu = menuElement();
  if (menu) menu.hidden = true;
}

/** Shows the entries with the menu's top left corner at window position (x, y), unadjusted. */
export function showContextMenu(x, y, entries) {
  const menu = menuElement();
  if (!menu) return;
  menu.replaceChildren();
  for (const entry of entries) {
    const button = menu.ownerDocument.createElement("button");
    button.type = "button";
    button.className = "context-item";
    button.setAttribute("role", "menuitem");
    button.textContent = entry.label;
    button.addEventListener("click", (event) => {
      event.stopPropagation();
      hideContextMenu();
      entry.action();
    });
    menu.appendChild(button);
  }
  menu.style.left = `${x}px`;
  menu.style.top = `${y}px`;
  menu.hidden = false;
}

/** Right-click or a 550 ms touch hold on `element` calls `open(x, y)`. */
export function bindContextMenuTrigger(element, open) {
  element.addEventListener("contextmenu", (event) => {
    event.preventDefault();
    event.stopPropagation();
    open(event.clientX, event.clientY);
  });
  let timer = null;
  // The lift that ends a long press must not also click the element (opening what it holds and
  // closing the menu that just opened).
  let pressed = false;
  const cancel = () => {
    clearTimeout(timer);
    timer = null;
  };
  element.addEventListener(
    "touchstart",
    (event) => {
      const touch = event.touches[0];
      if (!touch) return;
      cancel();
      pressed = false;
      timer = setTimeout(() => {
        timer = null;
        pressed = true;
        open(touch.clientX, touch.clientY);
      }, LONG_PRESS_MS);
    },
    { passive: true },
  );
  element.addEventListener("touchend", (event) => {
    cancel();
    if (!pressed) return;
    event.preventDefault();
    setTimeout(() => {
      pressed = false;
    }, 400);
  });
  for (const type of ["touchmove", "touchcancel"]) {
    element.addEventListener(type, cancel, { passive: true });
  }
  element.addEventListener(
    "click",
    (event) => {
      if (!pressed) return;
      pressed = false;
      event.preventDefault();
      event.stopPropagation();
    },
    true,
  );
}

/** Document-wide hiding; wired once when the workspace module starts. */
export function setupContextMenu(doc = globalThis.document) {
  doc.addEventListener("click", hideContextMenu);
  doc.addEventListener("contextmenu", (event) => {
    if (event.target instanceof Element && event.target.closest(OWN_MENU_TARGETS)) return;
    hideContextMenu();
  });
}
