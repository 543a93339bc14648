// The ⋯ menus: drop-down menus behind the three-dot buttons of the sidebar and the views.

export const MENUS = [
  { trigger: "btn-sidebar-more", menu: "sidebar-more-menu" },
  { trigger: "btn-section-more", menu: "section-more-menu" },
  { trigger: "btn-group-more", menu: "group-more-menu" },
  { trigger: "btn-editor-more", menu: "editor-more-menu" },
];

const pairs = []; // { trigger, menu } elements found when wired

function setOpen(pair, open) {
  pair.menu.hidden = !open;
  pair.trigger.setAttribute("aria-expanded", String(open));
}

export const isAnyMenuOpen = () => pairs.some((pair) => !pair.menu.hidden);

/** Closes every ⋯ menu, or every one but `keep`. */
export function closeMenus(keep = null) {
  for (const pair of pairs) if (pair.menu !== keep) setOpen(pair, false);
}

export function toggleMenu(trigger) {
  const pair = pairs.find((p) => p.trigger === trigger);
  if (!pair) return;
  if (pair.menu.hidden) {
    closeMenus(pair.menu);
    setOpen(pair, true);
  } else {
    closeMenus();
  }
}

export function setupMenus(doc = globalThis.document, win = globalThis.window) {
  for (const { trigger: triggerId, menu: menuId } of MENUS) {
    const trigger = doc.getElementById(triggerId);
    const menu = doc.getElementById(menuId);
    if (!trigger || !menu) continue;
    const pair = { trigger, menu };
    pairs.push(pair);
    setOpen(pair, false);
    trigger.setAttribute("aria-haspopup", "menu");
    trigger.addEventListener("click", (event) => {
      event.stopPropagation();
      toggleMenu(trigger);
    });
    // Entries run their own click handlers first; the menus close as the click bubbles here.
    menu.addEventListener("click", (event) => {
      if (event.target instanceof Element && event.target.closest(".menu-item")) closeMenus();
    });
    menu.addEventListener("keydown", (event) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      closeMenus();
      trigger.focus();
    });
  }
  doc.addEventListener("click", (event) => {
    const target = event.target;
    if (
      target instanceof Node &&
      pairs.some((p) => p.trigger.contains(target) || p.menu.contains(target))
    )
      return;
    closeMenus();
  });
  win.addEventListener("resize", () => closeMenus());
}
